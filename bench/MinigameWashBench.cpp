// The washing and bottling minigames: one 100-point wipe of a plate (its 100 erasing stamps
// drawn into the 552 x 552 dirt texture), with the GLES2 backend on an offscreen surface or
// with the null backend; and one whole frame of each minigame headless (null backend).
#include <benchmark/benchmark.h>

#include "BenchPlatform.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Scene.h"
#include "engine/platform/Platform.h"
#include "frame/Management.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame3/minigame_3_obj.h"
#include "minigames/minigame4/minigame_4_main.h"

using namespace engine;

namespace {

bool startMinigame(benchmark::State& state, RenderMode render, Scene* (*createScene)()) {
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.render = render;
    if (!startBenchPlatform(state, po)) return false;
    Director::getInstance()->runWithScene(createScene());
    return true;
}

void stopMinigame() {
    Platform::shutdown();
    Management::releaseManagement();
}

void BM_WashWipe100(benchmark::State& state) {
    if (!startMinigame(state, state.range(0) ? RenderMode::Headless : RenderMode::None, &minigame_3_main::createScene))
        return;
    Platform::getInstance()->runFor(2.5);  // the plate is in place
    minigame_3_obj* plate = minigame_3_main::sharedminigame_3_main()->plate;
    const Vec2 corner = plate->getPosition() - Vec2(276, 276);
    // along the plate's middle row, clear of every variant's checkpoints but one
    const Vec2 from = corner + Vec2(40, 276), to = corner + Vec2(140, 276);
    for (auto _ : state) {
        Touch touch(0, from);
        touch.moveTo(to);
        plate->onTouchMoved(&touch, nullptr);
    }
    state.counters["stamps"] = double(plate->brushStamps.size());
    stopMinigame();
}

void BM_MinigameFrame(benchmark::State& state) {
    const bool dishes = state.range(0) == 3;
    if (!startMinigame(state, RenderMode::None, dishes ? &minigame_3_main::createScene : &minigame_4_main::createScene))
        return;
    Platform* platform = Platform::getInstance();
    platform->runFor(dishes ? 2.5 : 10.5);  // a plate in place; bottles on the belt, one under the tap
    for (auto _ : state) platform->frame();
    state.counters["nodes"] = double(Director::getInstance()->getRunningScene()->getChildren().front()->getChildrenCount());
    stopMinigame();
}

}  // namespace

BENCHMARK(BM_WashWipe100)->ArgNames({"gl"})->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinigameFrame)->ArgNames({"minigame"})->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
