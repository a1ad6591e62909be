#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Options.h"
#include "engine/base/types.h"

namespace engine {
class Node;
}

// The random-input soak (--monkey N): N random taps, drags, two-finger gestures, Back keys
// and background/foreground pairs, at a child's pace and in bursts, sent to the headless
// game with nothing drawn. Many touches are aimed at what takes touches in the running
// scene; the exit question's OK is seldom pressed. Launches follow each other in one
// process (a full tear-down and a new launch on the same data folder: --data, or a fresh
// temporary one, never the player's own), with a fresh process every few launches; each
// process is a crash check. When the game ends itself, or a scene has been played for a
// long while, the next launch takes the rest of the events, or now and then the child is
// taken straight to the scene it has seen least (a jump). Launches vary the screen width.
// A long run is shared by workers (--workers): each plays its share of the events with
// launches of its own on a data folder of its own ("wK" inside the run's), side by side.
// The settings are checked after every launch and after every event. A scene that neither
// changes nor answers (no sound, scene change or settings write) for a long stretch of
// events is reported as stuck. At the end: events per second, launches and the visits of
// every scene the loader can build; a run of 100,000 events or more fails when one of them
// was never visited. Returns the exit status: 0 when clean, 1 on a crash, a sanitizer
// finding, a setting outside what its key may hold, a stuck scene or a scene never visited,
// 2 when the soak could not start.
int runMonkey(const Options& opts);

class Monkey {
public:
    // The first stored setting outside its key's range in the settings table, described; "" when none.
    static std::string checkSettings();
    // Scenes that have no way out by design: never reported as stuck.
    static const std::vector<std::string>& noWayOut();

    // Workers a run of `events` gets unless --workers says: one per 20,000 events, at most
    // eight and at most the processors there are.
    static int workersFor(long events);

    // The scene of the loader's table seen least in `seen` (one of the tied ones at random).
    static std::string leastSeen(const std::map<std::string, long>& seen, std::mt19937_64& rng);

    explicit Monkey(const Options& opts);
    int run();

    // Runs in the child after each launch step (tests use it to stage a scene).
    std::function<void()> afterLaunch;

    enum Kind { TAP, DRAG, GESTURE, BACK, PAUSE, KINDS };
    static const char* kindName(int kind);

private:
    // What one worker (or all) sent and saw.
    struct Tally {
        long counts[KINDS] = {};
        long total = 0;
        int launches = 0, processes = 0;
        std::map<std::string, long> visits, jumps;
        void add(const Tally& other);
        std::string text() const;
        void read(const std::string& text);
    };
    // Worker `worker`: `events` events in processes of launches one after another; the exit
    // status of the run.
    int runWorker(int worker, long events, Tally& tally);
    // The workers side by side; the first to fail stops the others.
    int runWorkers(Tally& all);
    std::string folderOf(int worker) const;
    // Takes the running game to the scene this worker has seen least.
    void jump();
    // Runs launches from `first` in this (child) process with up to `budget` events,
    // reporting on `fd`; returns the process's exit status.
    int play(int first, long budget, int fd);
    // One launch; adds the events it sent to `sent`.
    int launch(int launch, long budget, long& sent);
    void frames(int n);
    void send(int kind);
    engine::Vec2 pick();
    engine::Vec2 anywhere();
    bool onExitOk(const engine::Vec2& at) const;
    void collectTargets();
    int between(int lo, int hi);
    bool chance(double p);
    bool ended() const;
    void report(const std::string& line);

    Options opts_;
    long seed_ = 0;
    std::string dataDir_;
    int workers_ = 1;
    int worker_ = 0;
    std::map<std::string, long> seen_;  // this worker's visits per scene, jumps included
    std::string jumpTo_;                // the scene of a jump not yet on stage
    // child side
    std::mt19937_64 rng_;
    int fd_ = -1;
    long sinceChange_ = 0;    // events since a scene last took the stage
    long sinceReaction_ = 0;  // events since the last sound, scene change or settings write
    bool newScene_ = false;   // a scene took the stage since the last event
    float width_ = 1024, height_ = 768;
    std::vector<engine::Node*> targets_;  // what takes touches now; valid for one pick
    // Targets by node serial, not address: a node made where a gone one was is a new one.
    std::map<uint64_t, double> firstSeen_;  // game time each target came up
    engine::Node* exitOk_ = nullptr;        // the exit question's OK, when it is up
    std::set<uint64_t> aimedAt_;            // targets aimed at in this scene visit
};
