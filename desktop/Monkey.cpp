#include "Monkey.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "frame/ActorSprite.h"
#include "frame/GameApp.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/Settings.h"

using namespace engine;

namespace {

// Exit statuses of a launch (child process).
constexpr int kLaunchOk = 0;
constexpr int kLaunchBadSettings = 3;

// Share of each kind of event, in per mille: taps, drags, two-finger gestures, Back keys,
// background/foreground pairs.
constexpr int kShare[Monkey::KINDS] = {640, 200, 90, 35, 35};
constexpr int kLastEventsShown = 8;
// A scene that no event has left for this long has no way out (a game still being built):
// the child closes the app and the next launch goes on.
constexpr long kStuckEvents = 150;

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

Monkey::Monkey(const Options& opts) : opts_(opts) {
    seed_ = opts.hasSeed ? opts.seed : long(time(nullptr)) ^ long(getpid());
    dataDir_ = opts.dataDir;
}

// The parent: one child process per launch, until the events are spent or a launch fails.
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
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        fprintf(stderr, "pemo: monkey: cannot make the data folder %s: %s\n", dataDir_.c_str(), ec.message().c_str());
        return 2;
    }
    printf("pemo monkey: %ld events, seed %ld, data %s\n", opts_.monkeyEvents, seed_, dataDir_.c_str());
    fflush(stdout);

    long counts[KINDS] = {};
    std::map<std::string, long> visits;
    long remaining = opts_.monkeyEvents;
    int launches = 0;
    while (remaining > 0) {
        ++launches;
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
            const int status = launch(launches, remaining, fds[1]);
            close(fds[1]);
            fflush(stdout);
            exit(status);  // not _exit: the leak check runs at exit
        }
        close(fds[1]);
        std::string text;
        char buf[4096];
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

        // the child's report: "e <kind> <what>" per event sent, "s <scene>" per scene taking
        // the stage, "end" when the game ended itself, "stuck" when it was closed
        long sent = 0, changes = 0;
        bool endedItself = false, stuck = false;
        std::string lastScene;
        std::vector<std::string> last;
        auto step = [&last](const std::string& what) {
            last.push_back(what);
            if (last.size() > size_t(kLastEventsShown)) last.erase(last.begin());
        };
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("e ", 0) == 0) {
                const int kind = atoi(line.c_str() + 2);
                if (kind >= 0 && kind < KINDS) counts[kind]++;
                ++sent;
                const size_t what = line.find(' ', 2);
                step(what == std::string::npos ? line : line.substr(what + 1));
            } else if (line.rfind("s ", 0) == 0) {
                lastScene = line.substr(2);
                visits[lastScene]++;
                ++changes;
                step("scene " + lastScene);
            } else if (line == "end") {
                endedItself = true;
            } else if (line == "stuck") {
                stuck = true;
            }
        }
        printf("launch %d: %ld events, %ld scenes, the last %s%s\n", launches, sent, changes, lastScene.c_str(),
               endedItself ? ", ended by the game"
               : stuck     ? ", closed: no way out of it"
                           : "");
        fflush(stdout);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != kLaunchOk) {
            fprintf(stderr, "pemo: monkey: launch %d (seed %ld) %s after %ld events; last steps:\n", launches, seed_,
                    describeStatus(status).c_str(), sent);
            for (const std::string& l : last) fprintf(stderr, "  %s\n", l.c_str());
            if (ownFolder) fprintf(stderr, "pemo: monkey: its data folder is kept: %s\n", dataDir_.c_str());
            return 1;
        }
        remaining -= sent;
        if (!endedItself && !stuck) break;  // the events ran out in this launch
        if (sent == 0) {
            fprintf(stderr, "pemo: monkey: launch %d ended before any event\n", launches);
            return 1;
        }
    }

    long total = 0;
    for (long c : counts) total += c;
    printf("events sent: %ld (", total);
    for (int k = 0; k < KINDS; ++k) printf("%s%s %ld", k ? ", " : "", kindName(k), counts[k]);
    printf(")\nscenes visited:");
    for (const auto& v : visits) printf(" %s %ld", v.first.c_str(), v.second);
    printf("\nlaunches: %d\n", launches);
    if (ownFolder) std::filesystem::remove_all(dataDir_, ec);
    return 0;
}

void Monkey::report(const std::string& line) {
    if (fd_ >= 0) writeAll(fd_, line + "\n");
}

bool Monkey::ended() const { return Director::getInstance()->hasEnded(); }

int Monkey::between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

bool Monkey::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

// Frames at 1/60 s; the scenes that took the stage are reported, the records dropped.
void Monkey::frames(int n) {
    Platform* p = Platform::getInstance();
    for (int i = 0; i < n && !ended(); ++i) p->frame();
    for (const RunRecord& r : p->records())
        if (r.kind == "scene") {
            sinceChange_ = 0;
            if (r.text.rfind("LoadingScene", 0) != 0) report("s " + r.text);
        }
    p->clearRecords();
}

Vec2 Monkey::anywhere() {
    return Vec2(std::uniform_real_distribution<float>(0, width_)(rng_),
                std::uniform_real_distribution<float>(0, height_)(rng_));
}

// Half the touches go where something answers: a visible menu item or actor on screen.
Vec2 Monkey::pick() {
    if (chance(0.5)) {
        std::vector<Vec2> targets;
        std::function<void(Node*)> walk = [&](Node* n) {
            if (!n->isVisible()) return;
            if (dynamic_cast<MenuItem*>(n) || dynamic_cast<ActorSprite*>(n)) {
                Vec2 p = n->convertToWorldSpaceAR(Vec2(0, 0));
                if (p.x >= 0 && p.x <= width_ && p.y >= 0 && p.y <= height_ && n->isVisibleOnStage()) targets.push_back(p);
            }
            for (Node* c : n->getChildren()) walk(c);
        };
        if (Scene* s = Director::getInstance()->getRunningScene()) walk(s);
        if (!targets.empty()) return targets[size_t(between(0, int(targets.size()) - 1))];
    }
    return anywhere();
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
            q->touchBegan(0, from);
            frames(1);
            for (int i = 1; i <= steps; ++i) {
                const float f = float(i) / float(steps);
                q->touchMoved(0, from + (to - from) * f);
                frames(1);
            }
            q->touchEnded(0, to);
            frames(1);
            break;
        }
        case GESTURE: {
            // a pinch, a spread or a two-finger swipe
            Vec2 a = pick(), b = anywhere();
            Vec2 mid = (a + b) * 0.5f, shift(float(between(-250, 250)), float(between(-250, 250)));
            const int mode = between(0, 2);
            const int steps = between(4, 40);
            q->touchBegan(0, a);
            q->touchBegan(1, b);
            frames(1);
            Vec2 ea = a, eb = b;
            for (int i = 1; i <= steps; ++i) {
                const float f = float(i) / float(steps);
                if (mode == 0) ea = a + (mid - a) * f * 0.9f, eb = b + (mid - b) * f * 0.9f;
                else if (mode == 1) ea = a + (a - mid) * f, eb = b + (b - mid) * f;
                else ea = a + shift * f, eb = b + shift * f;
                q->touchMoved(0, ea);
                q->touchMoved(1, eb);
                frames(1);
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

// The child: one launch of the game on the data folder.
int Monkey::launch(int launch, long budget, int fd) {
    fd_ = fd;
    rng_.seed(uint64_t(seed_) * 0x9E3779B97F4A7C15ull + uint64_t(launch));
    if (!opts_.date.empty()) {
        time_t t;
        if (LocalDate::parse(opts_.date.c_str(), t)) LocalDate::setFixedTime(t);
    }
    GameApp::setSeed(seed_ * 1000 + launch);

    static const char* const langs[] = {"en", "ko", "zh", "fr"};
    PlatformOptions po;
    po.width = float(opts_.width);
    po.height = float(opts_.height);
    po.lang = opts_.lang.empty() ? langs[(launch - 1) % 4] : opts_.lang;
    po.settingsFile = dataDir_ + "/settings";
    po.contentDir = contentFolder(opts_);
    po.writableDir = dataDir_ + "/files";
    po.trace = opts_.trace;
    po.render = RenderMode::None;  // nothing is drawn: the soak is about behaviour
    Platform* platform = Platform::getInstance();
    platform->init(po);
    platform->launch();
    const Size visible = Director::getInstance()->getVisibleSize();
    width_ = visible.width;
    height_ = visible.height;

    int status = kLaunchOk;
    auto settingsOk = [&](const char* when) {
        std::string bad = checkSettings();
        if (bad.empty()) return true;
        fprintf(stderr, "pemo: monkey: launch %d, %s: setting %s\n", launch, when, bad.c_str());
        status = kLaunchBadSettings;
        return false;
    };
    frames(0);
    long sent = 0;
    int burst = 0;
    if (settingsOk("after the launch step")) {
        while (sent < budget && !ended()) {
            // a child's pace: mostly a second or so between touches, some long looks, and bursts
            int wait;
            if (burst > 0) {
                --burst;
                wait = between(0, 4);
            } else {
                const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
                if (r < 0.15) burst = between(3, 12), wait = between(0, 4);
                else if (r < 0.22) wait = between(180, 900);
                else wait = between(12, 120);
            }
            frames(wait);
            if (ended()) break;
            int roll = between(0, 999), kind = 0;
            while (roll >= kShare[kind]) roll -= kShare[kind++];
            report("e " + std::to_string(kind) + " " + kindName(kind) + " in " + platform->runningSceneName());
            send(kind);
            ++sent;
            if (!settingsOk("after an event")) break;
            if (++sinceChange_ >= kStuckEvents) {
                report("stuck");
                break;
            }
        }
    }
    if (status == kLaunchOk && ended()) report("end");
    if (status == kLaunchOk) settingsOk("at the end of the launch");
    platform->setTrace(false);
    Platform::shutdown();
    Management::releaseManagement();
    return status;
}
