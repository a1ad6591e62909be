// Frames of the engine: actions, visit and draw submission of 2,000 moving sprites,
// with the GLES2 backend on an offscreen surface (the frame finished each time) or with
// the null backend (no GL at all).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchPlatform.h"
#include "SpriteField.h"
#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

void BM_Engine(benchmark::State& state) {
    const int textureCount = int(state.range(0));
    const bool gl = state.range(1) != 0;
    PlatformOptions po;
    po.width = SpriteField::kWidth;
    po.height = SpriteField::kHeight;
    po.contentDir = "/nonexistent";
    po.render = gl ? RenderMode::Headless : RenderMode::None;
    if (!startBenchPlatform(state, po)) return;
    Platform* platform = Platform::getInstance();

    SpriteField field(2000, textureCount);
    std::vector<Texture2D*> textures;
    for (size_t i = 0; i < field.textures.size(); ++i)
        textures.push_back(Texture2D::createWithImage(field.textures[i], "bench/disc" + std::to_string(i)));
    Scene* scene = Scene::create();
    for (const SpriteField::Sprite& s : field.sprites) {
        Sprite* sp = Sprite::createWithTexture(textures[size_t(s.texture)]);
        sp->setPosition(s.x, s.y);
        sp->runAction(RepeatForever::create(Sequence::create(MoveBy::create(SpriteField::kLegSeconds, Vec2(s.dx, s.dy)),
                                                             MoveBy::create(SpriteField::kLegSeconds, Vec2(-s.dx, -s.dy)))));
        scene->addChild(sp);
    }
    Director::getInstance()->runWithScene(scene);
    platform->frame();  // the scene takes the stage, the textures go up
    if (gl) engine::Renderer::backend()->finish();

    for (auto _ : state) {
        platform->frame();
        if (gl) engine::Renderer::backend()->finish();
    }
    Renderer* r = Renderer::getInstance();
    state.counters["draw_calls"] = r->drawCallsLastFrame();
    state.counters["sprites"] = r->quadsLastFrame();

    Platform::shutdown();
    for (Texture2D* t : textures) t->release();
}

}  // namespace

BENCHMARK(BM_Engine)
    ->ArgNames({"textures", "gl"})
    ->Args({1, 1})
    ->Args({20, 1})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Unit(benchmark::kMicrosecond);
