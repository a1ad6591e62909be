/*
 * Runs callbacks on behalf of targets, either on each update or at intervals with an optional
 * delay and repeat limit. Timers live on the heap in one list, and unscheduling only marks them
 * dead; purge() then frees them, but not while update() is running. Pausing is kept per target,
 * apart from the timers, so it holds for all of a target's timers at once.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kEps = 1e-6;
}

// Dead timers are passed over, so a callback can reuse a key it has just unscheduled even before
// the old timer is freed.
Scheduler::Timer* Scheduler::find(void* target, const std::string& key, bool isUpdate) {
    for (Timer* t : entries_)
        if (!t->dead && t->target == target && t->isUpdate == isUpdate && (isUpdate || t->key == key)) return t;
    return nullptr;
}

void Scheduler::schedule(const std::function<void(float)>& fn, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (Timer* t = find(target, key, false)) {
        // rescheduling an existing key only changes its interval
        t->interval = interval;
        return;
    }
    Timer* t = new Timer();
    t->id = nextId_++;
    t->target = target;
    t->key = key;
    t->fn = fn;
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0;
    entries_.push_back(t);
    // Passing paused as false does not resume a target that is already paused.
    if (paused && !paused_.count(target)) paused_[target] = true;
}

void Scheduler::scheduleUpdate(const std::function<void(float)>& fn, void* target, int priority, bool paused) {
    // A second request for the same target is dropped, so the first callback and priority stay.
    if (find(target, "", true)) return;
    Timer* t = new Timer();
    t->id = nextId_++;
    t->target = target;
    t->fn = fn;
    t->isUpdate = true;
    t->priority = priority;
    entries_.push_back(t);
    if (paused && !paused_.count(target)) paused_[target] = true;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = find(target, key, false)) t->dead = true;
    purge();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return const_cast<Scheduler*>(this)->find(target, key, false) != nullptr;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (Timer* t = find(target, "", true)) t->dead = true;
    purge();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* t : entries_)
        if (t->target == target) t->dead = true;
    // The pause is forgotten too, so timers scheduled later for this target start out running.
    paused_.erase(target);
    purge();
}

void Scheduler::pauseTarget(void* target) { paused_[target] = true; }
void Scheduler::resumeTarget(void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(void* target) const { return paused_.count(target) > 0; }

size_t Scheduler::entryCount() const {
    size_t n = 0;
    for (Timer* t : entries_) n += t->dead ? 0 : 1;
    return n;
}

void Scheduler::purge() {
    // The snapshot in update() still points at these timers, so the outermost update() frees them
    // when it ends.
    if (updating_) return;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Timer* t) {
        if (t->dead) { delete t; return true; }
        return false;
    });
    entries_.erase(it, entries_.end());
}

void Scheduler::update(float dt) {
    ++updating_;
    // updates by priority, then timers, each in the order they were made
    std::vector<Timer*> snapshot = entries_;
    // Lower priority values run first; interval timers compare equal and keep their order.
    std::stable_sort(snapshot.begin(), snapshot.end(), [](const Timer* a, const Timer* b) {
        if (a->isUpdate != b->isUpdate) return a->isUpdate;
        return a->isUpdate && a->priority < b->priority;
    });
    for (Timer* t : snapshot) {
        // A callback earlier in this pass may have killed or paused this one. Paused timers gather
        // no time.
        if (t->dead || paused_.count(t->target)) continue;
        if (t->isUpdate) {
            auto fn = t->fn;
            fn(dt);
            continue;
        }
        t->elapsed += dt;
        if (t->useDelay) {
            // The first run comes when the delay ends, without waiting for an interval as well.
            if (t->elapsed + kEps < t->delay) continue;
            t->elapsed -= t->delay;
            t->useDelay = false;
        } else if (t->elapsed + kEps < t->interval) {
            continue;
        }
        float passed = float(t->interval > 0 ? t->interval : dt);
        // The remainder carries over: interval 0.5 and dt 0.6 run once, pass 0.5 and leave 0.1.
        if (!t->useDelay && t->interval > 0) t->elapsed -= t->interval;
        else t->elapsed = 0;
        if (t->elapsed < 0) t->elapsed = 0;
        ++t->runs;
        // With repeat 2 the third run is the last.
        bool last = t->repeat != REPEAT_FOREVER && t->runs > t->repeat;
        auto fn = t->fn;
        // Marked before the call, so the callback can schedule the same key again as a new timer.
        if (last) t->dead = true;
        fn(passed);
    }
    --updating_;
    purge();
}

}  // namespace engine
