// One whole frame (input, actions, timers, physics step, drawing) of the catching-pots and
// the fitting-shapes minigames once they have settled, with the null backend or the GLES2
// backend on an offscreen surface; and their physics step alone.
#include <benchmark/benchmark.h>

#include "BenchPlatform.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/renderer/Renderer.h"
#include "frame/Management.h"
#include "frame/Random.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_main.h"

using namespace engine;

namespace {

constexpr double kSettleSeconds = 8;  // minigame 5: two pots down, a third falling

template <class T>
bool start(benchmark::State& state, bool gl) {
    setFixedSeed(1);
    PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.writableDir = "/tmp/pemo-bench";
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    if (!startBenchPlatform(state, po)) return false;
    Director::getInstance()->runWithScene(T::createScene());
    Platform::getInstance()->runFor(kSettleSeconds);
    return true;
}

void stop() {
    Platform::shutdown();
    Management::releaseManagement();
}

// The scene may hand itself over (seven pots caught): then it is built again, untimed.
template <class T>
void rebuildIfGone(benchmark::State& state, int& rebuilt) {
    Director* d = Director::getInstance();
    if (Platform::sceneName(d->getRunningScene()) == T::kName && !d->getNextScene()) return;
    state.PauseTiming();
    d->replaceScene(T::createScene());
    Platform::getInstance()->runFor(kSettleSeconds);
    ++rebuilt;
    state.ResumeTiming();
}

template <class T>
void BM_MinigameFrame(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    if (!start<T>(state, gl)) return;
    Platform* platform = Platform::getInstance();
    int rebuilt = 0;
    long frames = 0;
    for (auto _ : state) {
        if constexpr (T::kNumber == 5) {
            // the boy walks to and fro, carrying what he caught
            if (minigame_5_main* g = minigame_5_main::sharedminigame_5_main()) g->walkDirection = (frames / 90) % 2 + 1;
        }
        platform->frame();
        if (gl) engine::Renderer::backend()->finish();
        ++frames;
        rebuildIfGone<T>(state, rebuilt);
    }
    state.counters["bodies"] = double(Director::getInstance()->getRunningScene()->getPhysicsWorld()->getBodies().size());
    state.counters["rebuilt"] = rebuilt;
    stop();
}

template <class T>
void BM_MinigamePhysicsStep(benchmark::State& state) {
    if (!start<T>(state, false)) return;
    PhysicsWorld* world = Director::getInstance()->getRunningScene()->getPhysicsWorld();
    for (auto _ : state) world->step(PhysicsWorld::kStep);
    state.counters["bodies"] = double(world->getBodies().size());
    stop();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_MinigameFrame, minigame_5_main)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigameFrame, minigame_6_main)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigamePhysicsStep, minigame_5_main)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MinigamePhysicsStep, minigame_6_main)->Unit(benchmark::kMicrosecond);
