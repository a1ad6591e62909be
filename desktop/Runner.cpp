#include "Runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FramePacer.h"
#include "ScriptPlayer.h"
#include "engine/director/Director.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/storage/UserDefault.h"
#include "frame/LocalDate.h"
#include "frame/Random.h"

using namespace engine;

namespace {
// Makes each missing parent first: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the empty
// name before a leading slash. Failures, such as a folder already there, are ignored; the caller
// looks at the result with isFolder.
void makeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isEmptyFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    closedir(d);
    return empty;
}

// A content pack that is not there plays as cards and silence: the run goes on, told why.
void checkContentFolder(const std::string& dir) {
    const char* what = !isFolder(dir) ? "does not exist" : isEmptyFolder(dir) ? "is empty" : nullptr;
    if (what)
        fprintf(stderr, "pemo: the content folder %s %s: pictures show as cards and sounds are silent\n",
                dir.c_str(), what);
}

// Takes the data folder for this run: one pemo at a time saves there. Returns the held
// descriptor (closed at exit), -1 when another run holds it, -2 when it cannot be taken.
int lockDataFolder(const std::string& dir) {
    // The lock lives as long as this open descriptor, so a run that crashes leaves none behind.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -2;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // close may change errno, and runGame prints it when the result is -2.
    const int err = errno;
    close(fd);
    errno = err;
    return err == EWOULDBLOCK ? -1 : -2;
}
}  // namespace

int runGame(const Options& opts, const std::vector<ScriptStep>& script) {
    // A headless run's date runs with its frames from --date (or from now): the same
    // script gives the same trace however fast the frames go.
    time_t t = 0;
    if (!opts.date.empty() && LocalDate::parse(opts.date.c_str(), t)) LocalDate::setFixedTime(t);
    else if (opts.headless) LocalDate::setFixedTime(::time(nullptr));
    if (opts.hasSeed) setFixedSeed(opts.seed);
    std::string data = dataFolder(opts);
    makeDirs(data);
    int lock = -2;
    bool unsavedTold = false;  // a run told at start that it cannot save is not told again
    if (!isFolder(data)) {
        unsavedTold = true;
        fprintf(stderr, "pemo: the data folder %s is not a folder: settings will not be saved\n", data.c_str());
    } else {
        lock = lockDataFolder(data);
        if (lock == -1) {
            fprintf(stderr, "pemo: the data folder %s is in use by another pemo\n", data.c_str());
            return 2;
        }
        if (lock < 0) fprintf(stderr, "pemo: the data folder %s cannot be locked: %s\n", data.c_str(), strerror(errno));
        unsavedTold = isFolder(data + "/settings");
        if (unsavedTold)
            fprintf(stderr, "pemo: the settings file %s/settings is a folder: settings will not be saved\n",
                    data.c_str());
    }

    checkContentFolder(contentFolder(opts));

    PlatformOptions po;
    po.width = float(opts.width);
    po.height = float(opts.height);
    po.lang = opts.lang;
    po.settingsFile = data + "/settings";
    po.contentDir = contentFolder(opts);
    // Another pack (the real one) lacks the manifest: its missing pictures take the built one's sizes.
    po.manifestFile = contentFolder(Options()) + "/manifest.txt";
    po.writableDir = data + "/files";
    po.trace = opts.trace;
    // Headless runs draw only when a script wants pictures of the frames.
    if (!opts.headless) po.render = RenderMode::Window;
    else if (ScriptPlayer::hasScreenshots(script)) po.render = RenderMode::Headless;
    po.realAudio = !opts.headless;
    Platform* platform = Platform::getInstance();
    if (!platform->init(po)) {
        if (!opts.headless) {
            fprintf(stderr, "pemo: cannot open the window: %s\n", platform->drawingError().c_str());
            platform->setTrace(false);
            Platform::shutdown();
            if (lock >= 0) close(lock);
            return 1;
        }
        fprintf(stderr, "pemo: drawing disabled (%s): screenshots will not be written\n",
                platform->drawingError().c_str());
    }
    if (!unsavedTold) {
        // told at the first failed save only: the game goes on, its progress kept in memory
        UserDefault::setSaveFailureObserver([told = false](const std::string& file, const std::string& error) mutable {
            if (told) return;
            told = true;
            fprintf(stderr, "pemo: settings cannot be saved (%s: %s): this run's progress will be lost\n",
                    file.c_str(), error.c_str());
        });
    }
    // A run that draws nowhere and records no frame skips the visit and draw pass: nothing of
    // it reaches the trace.
    if (!platform->window() && !platform->drawing()) Director::getInstance()->setRenderingEnabled(false);
    platform->launch();

    ScriptPlayer player(script);
    platform->afterFrame = [&player]() { player.takeScreenshots(); };
    SdlWindow* window = platform->window();
    FramePacer pacer(Platform::kFrame);
    // A window's game time follows the wall clock; headless runs, and scripted runs (which replay
    // alike in a window and headless), keep 1/60 s a frame.
    FrameClock clock;
    const bool wallClock = window && script.empty();
    Director* d = Director::getInstance();
    while (!d->hasEnded()) {
        if (window && !window->pollEvents()) break;  // the window was closed
        if (opts.seconds >= 0 && platform->time() + 1e-9 >= opts.seconds) break;
        if (!player.apply(platform->time())) break;
        platform->frame(wallClock ? clock.step() : Platform::kFrame);
        if (window) pacer.wait();
    }
    platform->afterFrame = nullptr;
    player.endRun();
    platform->setTrace(false);  // the tear-down below is not part of the run
    Platform::shutdown();
    if (lock >= 0) close(lock);
    return player.failedScreenshots() ? 1 : 0;
}
