/*
 * Runs each named instance as a timer. playLabel sets its length, picture and elapsed time; exec
 * adds the frame time and, once the length is reached, stops the instance and calls its handlers
 * through raise. A handler may play labels or destroy the LWF in the middle of this, so instances
 * sit behind pointers that stay put, and a shared alive flag tells raise and exec when to stop
 * touching members.
 */
#include "engine/lwf/LWF.h"

#include <utility>

#include "engine/base/EngineContext.h"

namespace engine {

namespace {
// A length of 0.3f is about 0.3000000119, while three steps of 0.1f add up to about 0.3000000045;
// without the margin the segment would end a frame late.
constexpr double kEps = 1e-6;  // float frame steps must reach a segment's end on time

// Set for a run (tests); goes with the engine context.
struct PlayWatch {
    LWF::PlayObserver observer;
};

LWF::PlayObserver& playObserver() { return EngineContext::current().state<PlayWatch>().observer; }
}  // namespace

LWF::LWF() : LWF(lwf::Description()) {}

LWF::LWF(lwf::Description description) : description_(std::move(description)) {
    for (const auto& info : description_.instances) {
        auto in = std::make_unique<Instance>();
        in->movie.name = info.name;
        instances_.push_back(std::move(in));
    }
}

LWF::~LWF() { *alive_ = false; }

void LWF::setPlayObserver(PlayObserver observer) { playObserver() = std::move(observer); }

LWF::Instance* LWF::find(const std::string& name) const {
    for (const auto& in : instances_)
        if (in->movie.name == name) return in.get();
    return nullptr;
}

void LWF::playLabel(const std::string& instanceName, const std::string& label) {
    Instance* in = find(instanceName);
    if (!in) {
        instances_.push_back(std::make_unique<Instance>());
        in = instances_.back().get();
        in->movie.name = instanceName;
    }
    const lwf::Description::Instance* info = description_.findInstance(instanceName);
    const lwf::Description::Label* l = info ? info->findLabel(label) : nullptr;
    in->movie.currentLabel = label;
    in->length = l ? l->seconds : kDefaultLabelSeconds;
    in->picture = l ? l->picture : std::string();
    in->elapsed = 0;
    in->running = true;
    // exec skips a segment that carries the current serial, so one started by a handler does not
    // also get this frame's dt.
    in->startSerial = inExec_ ? execSerial_ : 0;
    lastPlayed_ = in;
    if (pictureListener_) pictureListener_();
    if (playObserver()) {
        // A copy is called, so an observer that replaces itself is not destroyed while it runs.
        PlayObserver observer = playObserver();
        observer(instanceName, label);
    }
}

void LWF::stopMovie(const std::string& instanceName) {
    if (Instance* in = find(instanceName)) in->running = false;
}

void LWF::addEventHandler(const std::string& eventName, Handler handler) {
    // Calling an empty std::function would throw.
    if (!handler) return;
    handlers_[eventName].push_back(std::make_shared<Handler>(std::move(handler)));
}

std::string LWF::currentLabel(const std::string& instanceName) const {
    const Instance* in = find(instanceName);
    return in ? in->movie.currentLabel : std::string();
}

bool LWF::isLabelPlaying(const std::string& instanceName) const {
    const Instance* in = find(instanceName);
    return in && in->running;
}

const std::string& LWF::currentPicture() const {
    if (lastPlayed_ && !lastPlayed_->picture.empty()) return lastPlayed_->picture;
    return description_.picture;
}

bool LWF::raise(const std::string& event, lwf::Movie* movie) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return true;
    std::shared_ptr<bool> alive = alive_;
    // handlers added meanwhile wait for the next event; the map node stays put
    std::vector<std::shared_ptr<Handler>>& list = it->second;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Handler> h = list[i];  // keeps the callable alive while it runs
        (*h)(movie, nullptr);
        // The local copy of alive_ outlives the LWF; once it reads false, list and this are gone.
        if (!*alive) return false;
    }
    return true;
}

void LWF::exec(float dt) {
    if (!playing_ || inExec_) return;
    inExec_ = true;
    const unsigned serial = ++execSerial_;
    // instances played by handlers may be appended while we go
    for (size_t i = 0; i < instances_.size() && playing_; ++i) {
        Instance* in = instances_[i].get();
        if (!in->running || in->startSerial == serial) continue;
        in->elapsed += dt;
        if (in->elapsed + kEps < in->length) continue;
        in->elapsed = in->length;
        // Cleared before the event, so a handler that plays the instance again leaves it running.
        in->running = false;
        // The LWF is gone here, so inExec_ is not reset.
        if (!raise(in->movie.currentLabel + "_done", &in->movie)) return;
    }
    inExec_ = false;
}

}  // namespace engine
