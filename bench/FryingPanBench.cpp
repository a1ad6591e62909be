// One whole frame of the frying pan while a round fries: the actions and the pieces' cooking,
// the ripple's wave, the physics step of its 77 bodies, the visit and the draw submission,
// with the null backend or the GLES2 backend on an offscreen surface.
#include <benchmark/benchmark.h>

#include "BenchPlatform.h"
#include "engine/director/Director.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"
#include "engine/renderer/Renderer.h"
#include "minigames/minigame1/minigame_1_main.h"

using namespace engine;

namespace {

void BM_FryingPanFrame(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    if (!startBenchPlatform(state, po)) return;
    Platform* platform = Platform::getInstance();
    Director::getInstance()->runWithScene(minigame_1_main::createScene());
    platform->runFor(6.6);  // the pot is up
    minigame_1_main* pan = minigame_1_main::sharedminigame_1_main();
    if (!pan || !pan->potLid) {
        state.SkipWithError("no frying pan");
        Platform::shutdown();
        return;
    }
    const Vec2 lid = pan->potLid->getPosition();
    InputQueue::getInstance()->touchBegan(0, lid);
    platform->frame();
    InputQueue::getInstance()->touchEnded(0, lid);
    platform->runFor(7);  // heated, the first round frying and the plate in place
    for (auto _ : state) platform->frame();
    state.counters["draws"] = double(Renderer::getInstance()->drawCallsLastFrame());
    state.counters["children"] = double(pan->getChildrenCount());
    Platform::shutdown();
}

}  // namespace

BENCHMARK(BM_FryingPanFrame)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
