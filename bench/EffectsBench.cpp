// Effect nodes: a textured-ripple update with 1, 10 and 40 live ripples, and a whole frame of
// it with 10 ripples (update and its 16 strips drawn, GL or the null backend); growing and jittering
// a lightning bolt 100 and 1280 points long; rebuilding a light's maps at 256 and 512 (GL,
// one frame each, against a frame without the rebuild); one step of a 1024-wide ripple strip.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "BenchPlatform.h"
#include "effects/DynamicLight.h"
#include "effects/pgeRippleSprite.h"
#include "engine/director/Director.h"
#include "engine/image/Image.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "shadercpp/ensLightningBoltNode.h"
#include "shadercpp/ensRipple_horizontalNode.h"

namespace {

using engine::Vec2;

// No platform is started here: the sprite belongs to no scene, and each iteration calls its update
// by hand with a fixed sixtieth of a second.
void BM_TexturedRippleUpdate(benchmark::State& state) {
    const int ripples = int(state.range(0));
    engine::Texture2D* texture = engine::Texture2D::createPlaceholder(512, 256, "ripple");
    pgeRippleSprite* s = pgeRippleSprite::create(texture);
    // No parent holds this sprite, so the benchmark keeps its own reference and gives it back
    // after the loop.
    s->retain();
    // Puts the sprite into the same state each time: old ripples cleared, then new ones spread
    // over the picture. The remainders keep x within 40 to 479 and y within 30 to 229, inside the
    // 512 x 256 texture; ripple 9, for instance, lands at (77, 163) with type 0.
    auto refill = [&] {
        s->clearRipples();
        for (int i = 0; i < ripples; ++i)
            s->addRipple(Vec2(float(40 + (i * 53) % 440), float(30 + (i * 37) % 200)), RippleType(i % 3), 1);
        for (int f = 0; f < 30; ++f) s->update(1.0f / 60);  // half a second: the rings have reach
    };
    refill();
    int frames = 0;
    for (auto _ : state) {
        s->update(1.0f / 60);
        // Counting the 30 warm-up steps of refill, the ripples are 180 steps old here, three
        // seconds. Restarting them keeps the number of live ripples at the benchmark's argument,
        // and the pause keeps the refill out of the timing.
        if (++frames == 150) {  // before the ripples die
            state.PauseTiming();
            refill();
            frames = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(s->getRippleCoordinate()[100]);
    }
    s->unscheduleUpdate();
    s->release();
    texture->release();
}

// Unlike the update benchmark, this one goes through the platform's frame, so the director drives
// the sprite. The scene holds the sprite as its child, and no extra retain is needed.
void BM_TexturedRippleFrame(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    engine::PlatformOptions po;
    // The texture is a placeholder made in memory, so no content folder has to exist.
    po.contentDir = "/nonexistent";
    po.render = gl ? engine::RenderMode::Headless : engine::RenderMode::None;
    if (!startBenchPlatform(state, po)) return;
    engine::Texture2D* texture = engine::Texture2D::createPlaceholder(512, 256, "ripple");
    pgeRippleSprite* s = pgeRippleSprite::create(texture);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(s);
    engine::Director::getInstance()->runWithScene(scene);
    engine::Platform* platform = engine::Platform::getInstance();
    int frames = 0;
    for (auto _ : state) {
        // The counter is tested before it is raised, so the first ten ripples come in the first
        // iteration, then ten more at frames 120, 240 and so on.
        if (frames++ % 120 == 0)  // ten ripples alive all the time
            for (int i = 0; i < 10; ++i)
                s->addRipple(Vec2(float(40 + (i * 53) % 440), float(30 + (i * 37) % 200)), RippleType(i % 3), 1);
        platform->frame();
        // GL commands may still be queued when the frame call returns; waiting for them counts
        // their cost in the iteration that issued them.
        if (gl) engine::Renderer::backend()->finish();
    }
    engine::Platform::shutdown();
    texture->release();
}

// Grows a horizontal bolt from the origin, length points long. Seeding first restarts the drand48
// sequence, so anything drawn from it repeats from run to run. The bolt comes from new, and the
// caller must release it.
ens::lightningBolt::ClightningBoltSprite* makeBolt(float length) {
    srand48(5);
    auto* b = new ens::lightningBolt::ClightningBoltSprite();
    b->init();
    b->setStartAndEnd(Vec2(0, 0), Vec2(length, 0));
    b->genLighting();
    return b;
}

// The seed is set once, in makeBolt, and not again in the loop, so successive builds go on along
// the random sequence and the time is an average over differing bolts. The pieces counter
// describes the last one.
void BM_BoltBuild(benchmark::State& state) {
    auto* b = makeBolt(float(state.range(0)));
    for (auto _ : state) {
        b->genLighting();
        benchmark::DoNotOptimize(b->segList().size());
    }
    state.counters["pieces"] = double(b->segList().size());
    b->release();
}

// The bolt is grown once, outside the timing, and the same object is jittered in each iteration.
void BM_BoltJitter(benchmark::State& state) {
    auto* b = makeBolt(float(state.range(0)));
    for (auto _ : state) {
        b->doJitter();
        benchmark::DoNotOptimize(b->segList().size());
    }
    state.counters["pieces"] = double(b->segList().size());
    b->release();
}

// The second argument switches the rebuild on. Rows of equal size differ in nothing else, so
// subtracting the one without from the one with gives the rebuild's cost.
void BM_LightFrame(benchmark::State& state) {
    const int size = int(state.range(0));
    const bool rebuild = state.range(1) != 0;
    engine::PlatformOptions po;
    po.contentDir = PEMO_DEFAULT_CONTENT_DIR;
    po.render = engine::RenderMode::Headless;
    if (!startBenchPlatform(state, po)) return;
    engine::Platform* platform = engine::Platform::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    DynamicLight* light = DynamicLight::create();
    light->setLightSize(size);
    light->setPosition(Vec2(512, 384));
    engine::Sprite* casters = engine::Sprite::create("lightingSeg.png");
    casters->setPosition(Vec2(560, 400));
    // The casters are handed to the light and not added to the scene. They sit 48 points right of
    // the light and 16 above it.
    light->setShadowCasters(casters);
    scene->addChild(light);
    // One untimed frame lets the scene take the stage and the first-time work happen before
    // measuring.
    platform->frame();
    bool toggle = false;
    for (auto _ : state) {
        // The assignment inside the condition flips the flag, giving 0.5, 1.0, 0.5 and so on. The
        // value thus differs from the one before in each frame, and the rebuild row averages the
        // two accuracies.
        if (rebuild) light->setAccuracy((toggle = !toggle) ? 0.5f : 1.0f);
        platform->frame();
    }
    engine::Platform::shutdown();
}

void BM_StripStep(benchmark::State& state) {
    const std::string path = "/tmp/pemo_bench_strip_1024x256.png";
    engine::Image img;
    img.width = 1024;
    img.height = 256;
    // Every byte is the same, as the wave depends on the picture's size and not on what it shows.
    img.rgba.assign(size_t(1024 * 256 * 4), 200);
    img.savePNG(path);
    auto* s = new ens::Cripple_horizontalNode();
    // Has to come before init, which fits the spacing to the width: 1024 / 8 is exactly 128
    // segments, so nothing is rounded.
    s->setGridSideLen(8);
    if (!s->init(path)) {
        state.SkipWithError("strip refused");
        s->release();
        return;
    }
    // A flat surface would have no wave to carry. This single dent is made before the timing, and
    // the steps then carry and damp it with no further press.
    s->pressAtX(0, 30, 60);
    for (auto _ : state) {
        s->updateRipple();
        benchmark::DoNotOptimize(s->pointList()[10].y);
    }
    state.counters["points"] = double(s->pointList().size());
    s->release();
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_TexturedRippleUpdate)->ArgNames({"ripples"})->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TexturedRippleFrame)->ArgNames({"gl"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoltBuild)->ArgNames({"length"})->Arg(100)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoltJitter)->ArgNames({"length"})->Arg(100)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightFrame)
    ->ArgNames({"size", "rebuild"})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripStep)->Unit(benchmark::kMicrosecond);
