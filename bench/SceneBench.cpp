// One frame of every scene the loader can build (update, physics where there is any,
// visit and draw submission), after the scene has settled, on the null backend and into
// the headless GL surface; and each scene's hand-over: its build through createScene
// until its first frame is drawn (CPU time of the thread, and wall).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "app/GameApp.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/renderer/Renderer.h"
#include "frame/LocalDate.h"
#include "frame/Random.h"
#include "frame/SceneTable.h"

using namespace engine;

namespace {

constexpr double kSettleSeconds = 0.5;
// A fixed number of frames keeps a scene that hands over by itself from being rebuilt for ever.
constexpr int kFramesNoGl = 600, kFramesGl = 120;

bool startGame(bool gl, std::string& why) {
    Platform::shutdown();
    Platform::setGame(GameApp::entry());
    time_t t = 0;
    if (LocalDate::parse("2026-06-15T10:00:00", t)) LocalDate::setFixedTime(t);
    setFixedSeed(1);
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.writableDir = "/tmp/pemo-bench";
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    Platform* platform = Platform::getInstance();
    if (!platform->init(po)) {
        why = "no GL: " + platform->drawingError();
        return false;
    }
    platform->launch();
    platform->frame();
    return true;
}

void stopGame() { Platform::shutdown(); }

void BM_Scene(benchmark::State& state, size_t index, bool gl) {
    const SceneTable::Entry& entry = SceneTable::entries()[index];
    std::string why;
    if (!startGame(gl, why)) {
        state.SkipWithError(why.c_str());
        stopGame();
        return;
    }
    Platform* platform = Platform::getInstance();
    Director* director = Director::getInstance();

    // the hand-over: build, take the stage, first frame (the thread's CPU time, and the wall clock)
    auto cpuNow = []() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
    };
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuNow();
    Scene* built = entry.create();
    director->replaceScene(built);
    platform->frame();
    if (gl) engine::Renderer::backend()->finish();
    const double handover = cpuNow() - c0;
    const double handoverWall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    platform->runFor(kSettleSeconds);
    if (gl) engine::Renderer::backend()->finish();
    const std::string shown = Platform::sceneName(director->getRunningScene());

    int rebuilt = 0;
    for (auto _ : state) {
        platform->frame();
        if (gl) engine::Renderer::backend()->finish();
        if (director->getRunningScene() != built || director->getNextScene()) {
            // the scene moved on by itself (a timed hand-over): build it again, untimed
            state.PauseTiming();
            built = entry.create();
            director->replaceScene(built);
            platform->runFor(kSettleSeconds);
            ++rebuilt;
            state.ResumeTiming();
        }
    }
    state.counters["handover_ms"] = handover;
    state.counters["handover_wall_ms"] = handoverWall;
    state.counters["draw_calls"] = Renderer::getInstance()->drawCallsLastFrame();
    state.counters["rebuilt"] = rebuilt;
    state.SetLabel(shown);
    stopGame();
}

const bool kRegistered = [] {
    for (size_t i = 0; i < SceneTable::entries().size(); ++i) {
        for (bool gl : {false, true}) {
            const std::string name = std::string("BM_Scene/") + SceneTable::entries()[i].name + (gl ? "/gl:1" : "/gl:0");
            benchmark::RegisterBenchmark(name.c_str(), BM_Scene, i, gl)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(gl ? kFramesGl : kFramesNoGl);
        }
    }
    return true;
}();

}  // namespace
