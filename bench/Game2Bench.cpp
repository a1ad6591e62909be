// Game 2's till: building the scene (its stage, the knob's frames, the shuffle) and one
// frame with a customer at the open tray, with the null backend.
#include <benchmark/benchmark.h>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/platform/Platform.h"
#include "frame/LoadingScene.h"
#include "games/game2/game2_main.h"

using namespace engine;

namespace {

Platform* startGame() {
    Platform::shutdown();
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.render = RenderMode::None;
    Platform* platform = Platform::getInstance();
    platform->init(po);
    platform->launch();
    return platform;
}

void BM_Game2TillBuild(benchmark::State& state) {
    Platform* platform = startGame();
    platform->runFor(1);  // the logo is on stage
    for (auto _ : state) {
        Scene* till = game2_main::createScene();
        benchmark::DoNotOptimize(till);
        AutoreleasePool::getInstance()->clear();
        platform->clearRecords();
    }
    Platform::shutdown();
}

void BM_Game2TillFrame(benchmark::State& state) {
    Platform* platform = startGame();
    Director::getInstance()->replaceScene(LoadingScene<game2_main>::scene());
    for (int i = 0; i < 20 * 60; ++i) {
        game2_main* till = game2_main::sharedgame2_main();
        if (till && till->popState == game2_main::kPopOpen) break;
        platform->frame();
    }
    if (!game2_main::sharedgame2_main() || game2_main::sharedgame2_main()->popState != game2_main::kPopOpen) {
        state.SkipWithError("the tray did not open");
        Platform::shutdown();
        return;
    }
    for (auto _ : state) platform->frame();
    Platform::shutdown();
}

}  // namespace

BENCHMARK(BM_Game2TillBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game2TillFrame)->Unit(benchmark::kMicrosecond);
