#include "Monkey.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "frame/ActorSprite.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/PopupLayer.h"
#include "frame/Random.h"
#include "frame/SceneTable.h"
#include "frame/Settings.h"
#include "frame/popup_message.h"

using namespace engine;

namespace {

// Exit statuses of a process of launches (child process).
constexpr int kLaunchOk = 0;
constexpr int kLaunchBadSettings = 3;
constexpr int kLaunchStuck = 4;

// Share of each kind of event, in per mille: taps, drags, two-finger gestures, Back keys,
// background/foreground pairs.
constexpr int kShare[Monkey::KINDS] = {640, 200, 90, 35, 35};
constexpr int kLastEventsShown = 8;
// A process between two crash checks starts no launch past these.
constexpr int kLaunchesPerProcess = 25;
constexpr long kEventsPerProcess = 5000;
// A scene no event has left for this long has been played enough: the app is closed and
// the next launch goes on elsewhere.
constexpr long kLongVisit = 300;
// A scene that neither changes nor answers for this many events is stuck.
constexpr long kStuckEvents = 250;
// This share of the drags and two-finger gestures is cancelled midway, as when the window
// loses focus.
constexpr double kCancelled = 0.1;
// A touch aims at something that takes touches this often; the rest land anywhere.
constexpr double kAimed = 0.6;
// An aimed touch goes to what has just come up (a truck driving in, balloons) this often.
constexpr double kFresh = 0.5;
constexpr double kFreshSeconds = 4;
// Else it goes to what has not been touched yet in this scene visit this often (a coin not
// yet in the till, a menu item not yet tried).
constexpr double kUntried = 0.5;
// A touch that would land on the exit question's OK goes there only this often.
constexpr double kExitOk = 0.05;
// Some scenes offer their way forward only after a while: now and then the child waits
// 20 to 35 s on a new scene before touching it.
constexpr double kLongLook = 0.35;
// Screen widths of the launches (4:3 to 16:9 at a height of 768).
constexpr int kWidths[] = {1024, 1136, 1280, 1366};
// A run this long must visit every scene the loader can build.
constexpr long kFullReach = 100000;
// A worker per this many events, at most kMostWorkers.
constexpr long kEventsPerWorker = 20000;
constexpr int kMostWorkers = 8;
// When a scene has just taken the stage, the child is taken on to the scene it has seen
// least this often; after a long visit, instead of a new launch, this often.
constexpr double kJumpOnArrival = 0.02;
constexpr double kJumpAfterLongVisit = 0.5;

bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string describeStatus(int status) {
    char buf[96];
    if (WIFSIGNALED(status))
        snprintf(buf, sizeof buf, "was killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kLaunchBadSettings)
        snprintf(buf, sizeof buf, "found a setting out of its bounds");
    else
        snprintf(buf, sizeof buf, "exited with status %d (a sanitizer report or an error above)",
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return buf;
}

// A point of n's box in world space: anywhere in it, or its anchor when it has no size.
Vec2 pointIn(Node* n, std::mt19937_64& rng) {
    const Size size = n->getContentSize();
    if (size.width <= 0 || size.height <= 0) return n->convertToWorldSpaceAR(Vec2(0, 0));
    // its middle half the time (some hit only their middle), else well inside
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) return n->convertToWorldSpaceAR(Vec2(0, 0));
    std::uniform_real_distribution<float> f(0.15f, 0.85f);
    const float x = f(rng), y = f(rng);
    return n->convertToWorldSpace(Vec2(size.width * x, size.height * y));
}

bool boxHolds(Node* n, const Vec2& world) {
    const Size size = n->getContentSize();
    const Vec2 local = n->convertToNodeSpace(world);
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

}  // namespace

int runMonkey(const Options& opts) { return Monkey(opts).run(); }

std::string Monkey::checkSettings() {
    UserDefault* store = UserDefault::getInstance();
    for (const SettingKey* key : Settings::all()) {
        if (!store->hasKey(key->name)) continue;
        const long long v = Settings::stored(*key);
        if (Settings::inRange(*key, v)) continue;
        char buf[128];
        if (key->hi == INT_MAX) snprintf(buf, sizeof buf, "\"%s\" is %lld, below %d", key->name, v, key->lo);
        else snprintf(buf, sizeof buf, "\"%s\" is %lld, outside %d..%d", key->name, v, key->lo, key->hi);
        return buf;
    }
    return "";
}

const char* Monkey::kindName(int kind) {
    static const char* const names[KINDS] = {"tap", "drag", "two-finger", "back", "background"};
    return kind >= 0 && kind < KINDS ? names[kind] : "?";
}

const std::vector<std::string>& Monkey::noWayOut() {
    static const std::vector<std::string> names;
    return names;
}

Monkey::Monkey(const Options& opts) : opts_(opts) {
    seed_ = opts.hasSeed ? opts.seed : long(time(nullptr)) ^ long(getpid());
    dataDir_ = opts.dataDir;
}

int Monkey::workersFor(long events) {
    const long cpus = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    return int(std::max(1L, std::min({events / kEventsPerWorker, long(kMostWorkers), cpus})));
}

void Monkey::Tally::add(const Tally& o) {
    for (int k = 0; k < KINDS; ++k) counts[k] += o.counts[k];
    total += o.total;
    launches += o.launches;
    processes += o.processes;
    for (const auto& v : o.visits) visits[v.first] += v.second;
    for (const auto& j : o.jumps) jumps[j.first] += j.second;
}

// "k <counts...>", "t <total> <launches> <processes>", "v <scene> <n>", "j <scene> <n>"
std::string Monkey::Tally::text() const {
    std::string out = "k";
    for (long c : counts) out += " " + std::to_string(c);
    out += "\nt " + std::to_string(total) + " " + std::to_string(launches) + " " + std::to_string(processes) + "\n";
    for (const auto& v : visits) out += "v " + v.first + " " + std::to_string(v.second) + "\n";
    for (const auto& j : jumps) out += "j " + j.first + " " + std::to_string(j.second) + "\n";
    return out;
}

void Monkey::Tally::read(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag, name;
        l >> tag;
        if (tag == "k") {
            for (long& c : counts) l >> c;
        } else if (tag == "t") {
            l >> total >> launches >> processes;
        } else if (tag == "v" || tag == "j") {
            long n = 0;
            if (l >> name >> n) (tag == "v" ? visits : jumps)[name] += n;
        }
    }
}

std::string Monkey::folderOf(int worker) const {
    return workers_ == 1 ? dataDir_ : dataDir_ + "/w" + std::to_string(worker);
}

// The parent: the workers' tallies added up and shown.
int Monkey::run() {
    // Without --data the soak plays on a folder of its own, never on the player's settings.
    const bool ownFolder = dataDir_.empty();
    if (ownFolder) {
        char tmpl[] = "/tmp/pemo-monkey-XXXXXX";
        if (!mkdtemp(tmpl)) {
            perror("pemo: monkey: mkdtemp");
            return 2;
        }
        dataDir_ = tmpl;
    }
    workers_ = opts_.monkeyWorkers > 0 ? opts_.monkeyWorkers : workersFor(opts_.monkeyEvents);
    workers_ = int(std::max(1L, std::min(long(workers_), opts_.monkeyEvents)));
    for (int w = 0; w < workers_; ++w) {
        std::error_code ec;
        std::filesystem::create_directories(folderOf(w), ec);
        if (ec) {
            fprintf(stderr, "pemo: monkey: cannot make the data folder %s: %s\n", folderOf(w).c_str(),
                    ec.message().c_str());
            return 2;
        }
    }
    // Every launch starts at one date, told here so that a run can be replayed on another day.
    if (opts_.date.empty()) {
        const time_t now = ::time(nullptr);
        struct tm local {};
        char text[32];
        localtime_r(&now, &local);
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
        opts_.date = text;
    }
    // A traced soak keeps standard output for the trace: its report goes to standard error.
    FILE* report = opts_.trace ? stderr : stdout;
    fprintf(report, "pemo monkey: %ld events, seed %ld, %d worker%s, date %s, data %s\n", opts_.monkeyEvents, seed_,
            workers_, workers_ == 1 ? "" : "s", opts_.date.c_str(), dataDir_.c_str());
    fflush(report);
    const auto started = std::chrono::steady_clock::now();
    Tally all;
    const int status = workers_ == 1 ? runWorker(0, opts_.monkeyEvents, all) : runWorkers(all);
    if (status != 0) {
        if (ownFolder) fprintf(stderr, "pemo: monkey: its data folder is kept: %s\n", dataDir_.c_str());
        return status;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    fprintf(report, "events sent: %ld (", all.total);
    for (int k = 0; k < KINDS; ++k) fprintf(report, "%s%s %ld", k ? ", " : "", kindName(k), all.counts[k]);
    fprintf(report, ")\nlaunches: %d in %d processes\n", all.launches, all.processes);
    fprintf(report, "events per second: %.0f (%.0f s)", seconds > 0 ? double(all.total) / seconds : 0.0, seconds);
    if (workers_ > 1) fprintf(report, ", %.0f a worker", seconds > 0 ? double(all.total) / seconds / workers_ : 0.0);
    fprintf(report, "\nscenes visited (of which by a jump):\n");
    std::vector<std::string> never;
    const char* lowest = nullptr;
    const char* lowestInPlay = nullptr;
    long lowestVisits = 0, lowestPlay = 0;
    for (const SceneTable::Entry& e : SceneTable::entries()) {
        const long v = all.visits[e.name], j = all.jumps[e.name];
        fprintf(report, "  %s %ld (%ld)\n", e.name, v, j);
        if (v == 0) never.push_back(e.name);
        if (!lowest || v < lowestVisits) lowest = e.name, lowestVisits = v;
        if (!lowestInPlay || v - j < lowestPlay) lowestInPlay = e.name, lowestPlay = v - j;
    }
    if (lowest)
        fprintf(report, "fewest visits: %s %ld; fewest reached in play: %s %ld\n", lowest, lowestVisits, lowestInPlay,
               lowestPlay);
    fflush(report);
    if (all.total >= kFullReach && !never.empty()) {
        std::string names;
        for (const std::string& n : never) names += (names.empty() ? "" : ", ") + n;
        fprintf(stderr, "pemo: monkey: never visited in %ld events (seed %ld): %s\n", all.total, seed_,
                names.c_str());
        if (ownFolder) fprintf(stderr, "pemo: monkey: its data folder is kept: %s\n", dataDir_.c_str());
        return 1;
    }
    std::error_code ec;
    if (ownFolder) std::filesystem::remove_all(dataDir_, ec);
    return 0;
}

// One process per worker, each in a process group of its own; its tally comes back through a
// pipe when it ends. The first worker to fail has told why; the others are stopped.
int Monkey::runWorkers(Tally& all) {
    struct Running {
        pid_t pid = -1;
        int fd = -1;
        std::string text;
    };
    std::vector<Running> running(static_cast<size_t>(workers_));
    int status = 0;
    for (int w = 0; w < workers_ && status == 0; ++w) {
        const long share = opts_.monkeyEvents / workers_ + (w < opts_.monkeyEvents % workers_ ? 1 : 0);
        int fds[2];
        if (pipe(fds) != 0) {
            perror("pemo: monkey: pipe");
            status = 2;
            break;
        }
        fflush(stdout);
        fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            perror("pemo: monkey: fork");
            close(fds[0]);
            close(fds[1]);
            status = 2;
            break;
        }
        if (pid == 0) {
            setpgid(0, 0);
            close(fds[0]);
            for (const Running& r : running)
                if (r.fd >= 0) close(r.fd);
            Tally mine;
            const int st = runWorker(w, share, mine);
            writeAll(fds[1], mine.text());
            close(fds[1]);
            fflush(stdout);
            exit(st);
        }
        setpgid(pid, pid);
        close(fds[1]);
        running[size_t(w)].pid = pid;
        running[size_t(w)].fd = fds[0];
    }
    // read every pipe to its end; a worker's end is its exit
    while (status == 0) {
        std::vector<pollfd> polls;
        std::vector<size_t> whose;
        for (size_t i = 0; i < running.size(); ++i)
            if (running[i].fd >= 0) polls.push_back({running[i].fd, POLLIN, 0}), whose.push_back(i);
        if (polls.empty()) break;
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            perror("pemo: monkey: poll");
            status = 2;
            break;
        }
        for (size_t p = 0; p < polls.size(); ++p) {
            if (!polls[p].revents) continue;
            Running& r = running[whose[p]];
            char buf[4096];
            const ssize_t n = read(r.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                r.text.append(buf, size_t(n));
                continue;
            }
            close(r.fd);
            r.fd = -1;
            int st = 0;
            while (waitpid(r.pid, &st, 0) < 0 && errno == EINTR) {
            }
            r.pid = -1;
            if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 1;
                fprintf(stderr, "pemo: monkey: worker %zu failed (replay: --monkey %ld --seed %ld --workers %d); "
                                "the others are stopped\n",
                        whose[p], opts_.monkeyEvents, seed_, workers_);
            }
            Tally t;
            t.read(r.text);
            all.add(t);
        }
    }
    // what is still running is stopped (after a failure), then reaped
    for (Running& r : running)
        if (r.pid > 0) kill(-r.pid, SIGKILL);
    for (Running& r : running) {
        if (r.fd >= 0) close(r.fd);
        if (r.pid > 0) {
            int st = 0;
            while (waitpid(r.pid, &st, 0) < 0 && errno == EINTR) {
            }
        }
    }
    return status;
}

// One worker: one child process per few launches, until its events are spent or a process fails.
int Monkey::runWorker(int worker, long events, Tally& tally) {
    worker_ = worker;
    std::vector<std::string> last;
    auto step = [&last](const std::string& what) {
        last.push_back(what);
        if (last.size() > size_t(kLastEventsShown)) last.erase(last.begin());
    };
    auto fail = [&](const std::string& what) {
        fprintf(stderr, "pemo: monkey: %s; last steps:\n", what.c_str());
        for (const std::string& l : last) fprintf(stderr, "  %s\n", l.c_str());
        return 1;
    };
    while (tally.total < events) {
        ++tally.processes;
        int fds[2];
        if (pipe(fds) != 0) {
            perror("pemo: monkey: pipe");
            return 2;
        }
        fflush(stdout);
        fflush(stderr);
        pid_t pid = fork();
        if (pid < 0) {
            perror("pemo: monkey: fork");
            return 2;
        }
        if (pid == 0) {
            close(fds[0]);
            const int status = play(tally.launches + 1, events - tally.total, fds[1]);
            close(fds[1]);
            fflush(stdout);
            exit(status);  // not _exit: the leak check runs at exit
        }
        close(fds[1]);
        std::string text;
        char buf[65536];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buf, size_t(n));
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }

        // the child's report: "l" per launch, "e <kind> <what>" per event sent, "s <scene>"
        // per scene taking the stage ("s <scene> jump" when a jump took it there), "stuck
        // <scene>" when a scene stopped answering
        long sent = 0;
        std::string stuckIn;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("e ", 0) == 0) {
                const int kind = atoi(line.c_str() + 2);
                if (kind >= 0 && kind < KINDS) tally.counts[kind]++;
                ++sent;
                const size_t what = line.find(' ', 2);
                step(what == std::string::npos ? line : line.substr(what + 1));
            } else if (line.rfind("s ", 0) == 0) {
                const size_t jump = line.find(" jump", 2);
                const std::string scene = line.substr(2, jump == std::string::npos ? std::string::npos : jump - 2);
                tally.visits[scene]++;
                seen_[scene]++;
                if (jump != std::string::npos) tally.jumps[scene]++;
                step((jump != std::string::npos ? "jumped to " : "scene ") + scene);
            } else if (line == "l") {
                ++tally.launches;
                step("launch " + std::to_string(tally.launches));
            } else if (line.rfind("stuck ", 0) == 0) {
                stuckIn = line.substr(6);
            }
        }
        tally.total += sent;
        char where[160];
        if (workers_ == 1)
            snprintf(where, sizeof where, "(seed %ld, event %ld, launch %d)", seed_, tally.total, tally.launches);
        else
            snprintf(where, sizeof where, "(seed %ld, worker %d of %d, event %ld, launch %d)", seed_, worker,
                     workers_, tally.total, tally.launches);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kLaunchStuck)
            return fail("stuck in " + stuckIn + " " + where + ": no sound, scene change or settings write for " +
                        std::to_string(kStuckEvents) + " events");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != kLaunchOk)
            return fail("the process of launches up to " + std::to_string(tally.launches) + " " +
                        describeStatus(status) + " " + where);
        if (sent == 0) return fail("launch " + std::to_string(tally.launches) + " ended before any event");
    }
    return 0;
}

void Monkey::report(const std::string& line) {
    if (fd_ >= 0) writeAll(fd_, line + "\n");
}

bool Monkey::ended() const { return Director::getInstance()->hasEnded(); }

int Monkey::between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

bool Monkey::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

// Frames at 1/60 s; the scenes that took the stage are reported and what answered is
// noted, the records dropped.
void Monkey::frames(int n) {
    Platform* p = Platform::getInstance();
    for (int i = 0; i < n && !ended(); ++i) p->frame();
    for (const RunRecord& r : p->records()) {
        if (r.kind == "scene") {
            sinceChange_ = 0;
            sinceReaction_ = 0;
            newScene_ = true;
            aimedAt_.clear();
            if (r.text.rfind("LoadingScene", 0) != 0) {
                // a jump counts when its scene takes the stage
                const bool jumped = !jumpTo_.empty() && r.text == jumpTo_;
                jumpTo_.clear();
                report("s " + r.text + (jumped ? " jump" : ""));
                seen_[r.text]++;
            }
        } else if (r.kind == "sound" || r.kind == "store") {
            sinceReaction_ = 0;
        }
    }
    p->clearRecords();
}

Vec2 Monkey::anywhere() {
    return Vec2(std::uniform_real_distribution<float>(0, width_)(rng_),
                std::uniform_real_distribution<float>(0, height_)(rng_));
}

// What takes touches in the running scene: visible, enabled menu items, actors and nodes
// with a touch listener, on screen; only those of the topmost popup while one is up.
void Monkey::collectTargets() {
    targets_.clear();
    exitOk_ = nullptr;
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene) return;
    auto onScreen = [this](Node* n) {
        const Vec2 p = n->convertToWorldSpaceAR(Vec2(0, 0));
        return p.x >= 0 && p.x <= width_ && p.y >= 0 && p.y <= height_ && n->isShownAt(p);
    };
    std::vector<Node*> found;
    Node* popup = nullptr;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (!n->isVisible()) return;
        if (dynamic_cast<PopupLayer*>(n)) popup = n;
        auto* item = dynamic_cast<MenuItem*>(n);
        if ((item && item->isEnabled()) || dynamic_cast<ActorSprite*>(n)) found.push_back(n);
        for (Node* c : n->getChildren()) walk(c);
    };
    walk(scene);
    auto takesTouches = [&](EventListener* l) {
        Node* n = l->getAssociatedNode();
        // a menu's own listener covers the screen: its items are the targets
        if (n && !dynamic_cast<Menu*>(n) && n->isVisibleOnStage()) found.push_back(n);
    };
    if (EventDispatcher* events = d->getEventDispatcher()) {
        events->forEachListener(EventListener::Type::TOUCH_ONE_BY_ONE, scene, takesTouches);
        events->forEachListener(EventListener::Type::TOUCH_ALL_AT_ONCE, scene, takesTouches);
    }
    auto inside = [](Node* n, Node* ancestor) {
        for (; n; n = n->getParent())
            if (n == ancestor) return true;
        return false;
    };
    for (Node* n : found) {
        if (!n->isVisibleOnStage() || !onScreen(n)) continue;
        if (popup && !inside(n, popup)) continue;
        targets_.push_back(n);
    }
    // The exit question: the main menu's message popup (index 2), OK on the left of No.
    auto* question = dynamic_cast<popup_message*>(popup);
    if (question && question->getIndex() == 2) {
        for (Node* n : targets_)
            if (dynamic_cast<MenuItem*>(n) &&
                (!exitOk_ || n->convertToWorldSpaceAR(Vec2(0, 0)).x < exitOk_->convertToWorldSpaceAR(Vec2(0, 0)).x))
                exitOk_ = n;
    }
}

bool Monkey::onExitOk(const Vec2& at) const { return exitOk_ && exitOk_->isVisibleOnStage() && boxHolds(exitOk_, at); }

// A touch's first point: often on something that takes touches, above all what has just
// come up or has not been touched yet in this scene visit, else anywhere; seldom on the
// exit question's OK.
Vec2 Monkey::pick() {
    collectTargets();
    // what came up in the last few seconds
    const double now = Platform::getInstance()->time();
    std::map<uint64_t, double> seen;
    std::vector<Node*> fresh, untried;
    for (Node* n : targets_) {
        if (!aimedAt_.count(n->getSerial())) untried.push_back(n);
        auto it = firstSeen_.find(n->getSerial());
        const double since = it == firstSeen_.end() ? now : it->second;
        seen[n->getSerial()] = since;
        if (now - since < kFreshSeconds) fresh.push_back(n);
    }
    firstSeen_.swap(seen);
    const bool allowOk = chance(kExitOk);
    for (int tries = 0; tries < 8; ++tries) {
        Vec2 at;
        if (!targets_.empty() && chance(kAimed)) {
            const std::vector<Node*>& from = !fresh.empty() && chance(kFresh)       ? fresh
                                             : !untried.empty() && chance(kUntried) ? untried
                                                                                    : targets_;
            Node* n = from[size_t(between(0, int(from.size()) - 1))];
            aimedAt_.insert(n->getSerial());
            at = pointIn(n, rng_);
            if (at.x < 0 || at.x > width_ || at.y < 0 || at.y > height_) at = n->convertToWorldSpaceAR(Vec2(0, 0));
        } else {
            at = anywhere();
        }
        if (allowOk || !onExitOk(at)) return at;
    }
    return Vec2(0, 0);
}

void Monkey::send(int kind) {
    InputQueue* q = InputQueue::getInstance();
    Platform* p = Platform::getInstance();
    switch (kind) {
        case TAP: {
            Vec2 at = pick();
            q->touchBegan(0, at);
            frames(between(1, 8));
            q->touchEnded(0, at);
            frames(1);
            break;
        }
        case DRAG: {
            const Vec2 from = pick();
            const Vec2 to = chance(0.5) ? anywhere() : from + Vec2(float(between(-300, 300)), float(between(-200, 200)));
            const int steps = between(3, 40);
            const int cancelAt = chance(kCancelled) ? between(0, steps) : -1;
            q->touchBegan(0, from);
            frames(1);
            for (int i = 1; i <= steps && i != cancelAt; ++i) {
                const float f = float(i) / float(steps);
                q->touchMoved(0, from + (to - from) * f);
                frames(1);
            }
            if (cancelAt >= 0) q->cancelAllTouches();
            else q->touchEnded(0, to);
            frames(1);
            break;
        }
        case GESTURE: {
            // a pinch, a spread or a two-finger swipe
            Vec2 a = pick(), b = anywhere();
            Vec2 mid = (a + b) * 0.5f, shift(float(between(-250, 250)), float(between(-250, 250)));
            const int mode = between(0, 2);
            const int steps = between(4, 40);
            const int cancelAt = chance(kCancelled) ? between(0, steps) : -1;
            q->touchBegan(0, a);
            q->touchBegan(1, b);
            frames(1);
            Vec2 ea = a, eb = b;
            for (int i = 1; i <= steps; ++i) {
                if (i == cancelAt) break;
                const float f = float(i) / float(steps);
                if (mode == 0) ea = a + (mid - a) * f * 0.9f, eb = b + (mid - b) * f * 0.9f;
                else if (mode == 1) ea = a + (a - mid) * f, eb = b + (b - mid) * f;
                else ea = a + shift * f, eb = b + shift * f;
                q->touchMoved(0, ea);
                q->touchMoved(1, eb);
                frames(1);
            }
            if (cancelAt >= 0) {
                q->cancelAllTouches();
                frames(1);
                break;
            }
            q->touchEnded(0, ea);
            frames(between(0, 3));
            q->touchEnded(1, eb);
            frames(1);
            break;
        }
        case BACK:
            q->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
            q->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
            frames(1);
            break;
        case PAUSE:
            p->toBackground();
            frames(between(1, 90));
            p->toForeground();
            frames(1);
            break;
    }
}

std::string Monkey::leastSeen(const std::map<std::string, long>& seen, std::mt19937_64& rng) {
    // the least seen, one of the tied ones at random
    const char* least = nullptr;
    long fewest = 0;
    int ties = 0;
    for (const SceneTable::Entry& e : SceneTable::entries()) {
        const auto it = seen.find(e.name);
        const long v = it == seen.end() ? 0 : it->second;
        if (!least || v < fewest) least = e.name, fewest = v, ties = 1;
        else if (v == fewest && std::uniform_int_distribution<int>(0, ties++)(rng) == 0) least = e.name;
    }
    return least ? least : "";
}

void Monkey::jump() {
    const std::string to = leastSeen(seen_, rng_);
    if (to.empty()) return;
    jumpTo_ = to;
    SceneTable::goTo(to.c_str());
    frames(1);
}

// The child: launches one after another in this process on the same data folder.
int Monkey::play(int first, long budget, int fd) {
    fd_ = fd;
    long sent = 0;
    int status = kLaunchOk;
    for (int l = first; l < first + kLaunchesPerProcess && sent < std::min(budget, kEventsPerProcess) &&
                        status == kLaunchOk;
         ++l) {
        report("l");
        status = launch(l, budget - sent, sent);
    }
    return status;
}

// One launch: the engine set up, the game launched and played, everything torn down.
int Monkey::launch(int launch, long budget, long& sent) {
    rng_.seed(uint64_t(seed_) * 0x9E3779B97F4A7C15ull + uint64_t(worker_) * 0xD1B54A32D192ED03ull + uint64_t(launch));
    if (!opts_.date.empty()) {
        time_t t;
        if (LocalDate::parse(opts_.date.c_str(), t)) LocalDate::setFixedTime(t);
    }
    setFixedSeed(seed_ * 1000 + launch + long(worker_) * 1000003L);

    static const char* const langs[] = {"en", "ko", "zh", "fr"};
    PlatformOptions po;
    // a width of its own is kept; else the launches go through the usual screen shapes
    po.width = opts_.width != Options().width ? float(opts_.width) : float(kWidths[between(0, 3)]);
    po.height = float(opts_.height);
    po.lang = opts_.lang.empty() ? langs[(launch - 1) % 4] : opts_.lang;
    const std::string folder = folderOf(worker_);
    po.settingsFile = folder + "/settings";
    po.contentDir = contentFolder(opts_);
    po.writableDir = folder + "/files";
    po.trace = opts_.trace;
    po.render = RenderMode::None;  // nothing is drawn: the soak is about behaviour
    Platform* platform = Platform::getInstance();
    platform->init(po);
    Director::getInstance()->setRenderingEnabled(false);
    platform->launch();
    if (afterLaunch) afterLaunch();
    const Size visible = Director::getInstance()->getVisibleSize();
    width_ = visible.width;
    height_ = visible.height;
    sinceChange_ = sinceReaction_ = 0;
    targets_.clear();
    firstSeen_.clear();
    aimedAt_.clear();
    exitOk_ = nullptr;
    newScene_ = false;
    jumpTo_.clear();

    int status = kLaunchOk;
    auto settingsOk = [&](const char* when) {
        std::string bad = checkSettings();
        if (bad.empty()) return true;
        fprintf(stderr, "pemo: monkey: launch %d, %s: setting %s\n", launch, when, bad.c_str());
        status = kLaunchBadSettings;
        return false;
    };
    frames(0);
    long mine = 0;
    int burst = 0;
    if (settingsOk("after the launch step")) {
        while (mine < budget && !ended()) {
            // a child's pace: mostly a second or so between touches, some long looks, and bursts
            if (newScene_ && chance(kJumpOnArrival)) jump();
            int wait;
            if (newScene_ && chance(kLongLook)) {
                wait = between(1200, 2100);
            } else if (burst > 0) {
                --burst;
                wait = between(0, 4);
            } else {
                const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
                if (r < 0.15) burst = between(3, 12), wait = between(0, 4);
                else if (r < 0.22) wait = between(180, 900);
                else wait = between(12, 120);
            }
            newScene_ = false;
            frames(wait);
            if (ended()) break;
            int roll = between(0, 999), kind = 0;
            while (roll >= kShare[kind]) roll -= kShare[kind++];
            const std::string scene = platform->runningSceneName();
            report("e " + std::to_string(kind) + " " + kindName(kind) + " in " + scene);
            send(kind);
            ++mine;
            if (!settingsOk("after an event")) break;
            ++sinceChange_;
            if (++sinceReaction_ >= kStuckEvents) {
                const std::vector<std::string>& known = noWayOut();
                if (std::find(known.begin(), known.end(), scene) == known.end()) {
                    report("stuck " + scene);
                    status = kLaunchStuck;
                    break;
                }
            }
            if (sinceChange_ >= kLongVisit) {
                if (!chance(kJumpAfterLongVisit)) break;
                jump();
            }
        }
    }
    sent += mine;
    if (status == kLaunchOk) settingsOk("at the end of the launch");
    platform->setTrace(false);
    Platform::shutdown();
    Management::releaseManagement();
    return status;
}
