#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Per-frame updates and interval timers, keyed by target and name.
// Entries of a paused target do not run; removal during update is safe.
class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    // interval 0: every frame. repeat: extra runs after the first (REPEAT_FOREVER).
    void schedule(const std::function<void(float)>& fn, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    // Per-frame update; lower priority runs first.
    void scheduleUpdate(const std::function<void(float)>& fn, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    void update(float dt);
    size_t entryCount() const;

private:
    struct Timer {
        unsigned id = 0;
        void* target = nullptr;
        std::string key;
        std::function<void(float)> fn;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, runs = 0;
        bool useDelay = false;
        bool dead = false;
        bool isUpdate = false;
        int priority = 0;
    };
    Timer* find(void* target, const std::string& key, bool isUpdate);
    std::vector<Timer*> entries_;
    std::map<void*, bool> paused_;
    unsigned nextId_ = 1;
    int updating_ = 0;
    void purge();
};

}  // namespace engine
