#include "Runner.h"

#include <sys/stat.h>

#include <cstdio>

#include "FramePacer.h"
#include "ScriptPlayer.h"
#include "engine/director/Director.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlWindow.h"
#include "frame/GameApp.h"
#include "frame/LocalDate.h"

using namespace engine;

namespace {
void makeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
}
}  // namespace

int runGame(const Options& opts, const std::vector<ScriptStep>& script) {
    if (!opts.date.empty()) {
        time_t t;
        if (LocalDate::parse(opts.date.c_str(), t)) LocalDate::setFixedTime(t);
    }
    if (opts.hasSeed) GameApp::setSeed(opts.seed);
    std::string data = dataFolder(opts);
    makeDirs(data);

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
            return 1;
        }
        fprintf(stderr, "pemo: drawing disabled (%s): screenshots will not be written\n",
                platform->drawingError().c_str());
    }
    platform->launch();

    ScriptPlayer player(script);
    platform->afterFrame = [&player]() { player.takeScreenshots(); };
    SdlWindow* window = platform->window();
    FramePacer pacer(Platform::kFrame);
    Director* d = Director::getInstance();
    while (!d->hasEnded()) {
        if (window && !window->pollEvents()) break;  // the window was closed
        if (opts.seconds >= 0 && platform->time() + 1e-9 >= opts.seconds) break;
        if (!player.apply(platform->time())) break;
        platform->frame();
        if (window) pacer.wait();
    }
    platform->afterFrame = nullptr;
    platform->setTrace(false);  // the tear-down below is not part of the run
    Platform::shutdown();
    return player.failedScreenshots() ? 1 : 0;
}
