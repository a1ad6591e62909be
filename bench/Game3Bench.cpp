// Game 3's sorting scene: building it (the draw, four shelf pages of six boxes, five foods)
// and one frame of a drag, where every box and every food hears the finger's move.
#include <benchmark/benchmark.h>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"
#include "frame/Management.h"
#include "games/game3/game3_main.h"
#include "games/game3/game3_piece.h"

using namespace engine;

namespace {

bool startPlatform(benchmark::State& state) {
    Platform::shutdown();
    PlatformOptions po;
    po.contentDir = "/nonexistent";  // placeholders: the cost is the scene's, not the decoder's
    po.render = RenderMode::None;
    if (!Platform::getInstance()->init(po)) {
        state.SkipWithError("the platform did not start");
        return false;
    }
    return true;
}

void stopPlatform() {
    Platform::shutdown();
    Management::releaseManagement();
}

void BM_Game3SortingBuild(benchmark::State& state) {
    if (!startPlatform(state)) return;
    Director::getInstance()->runWithScene(Scene::create());
    Platform::getInstance()->frame();
    for (auto _ : state) {
        Scene* scene = game3_main::createScene();
        benchmark::DoNotOptimize(scene);
        AutoreleasePool::getInstance()->clear();
    }
    stopPlatform();
}

void BM_Game3DragFrame(benchmark::State& state) {
    if (!startPlatform(state)) return;
    Director::getInstance()->runWithScene(game3_main::createScene());
    Platform* platform = Platform::getInstance();
    platform->frame();
    game3_main* scene = game3_main::sharedgame3_main();
    game3_piece* piece = nullptr;
    for (Node* n : scene->getChildren())
        if (auto* p = dynamic_cast<game3_piece*>(n)) piece = p;
    if (!piece) {
        state.SkipWithError("no piece");
        stopPlatform();
        return;
    }
    InputQueue* q = InputQueue::getInstance();
    const Vec2 home = piece->homePosition;
    q->touchBegan(0, home);
    platform->frame();
    bool right = false;
    for (auto _ : state) {
        // back and forth over two boxes of the first page
        q->touchMoved(0, right ? Vec2(842, 604) : Vec2(182, 394));
        right = !right;
        platform->frame();
    }
    q->touchEnded(0, home);
    platform->frame();
    stopPlatform();
}

}  // namespace

BENCHMARK(BM_Game3SortingBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game3DragFrame)->Unit(benchmark::kMicrosecond);
