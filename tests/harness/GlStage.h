#pragma once
#include <memory>

#include "engine/base/Ref.h"
#include "engine/platform/Gles2Headless.h"
#include "engine/renderer/Renderer.h"
#include "harness/GameHarness.h"

// A harness that draws with GL offscreen from its first frame, so every texture is made for
// that context. Launches when the options say so (they do by default). At the end the
// scene's objects go first, then the harness, then the context.
struct GlStage {
    explicit GlStage(const GameHarness::Options& o = {}) : harness(std::make_unique<GameHarness>(unlaunched(o))), h(*harness) {
        engine::Renderer::setBackend(engine::makeHeadlessGlBackend(int(o.width), int(o.height)));
        if (o.launch) h.launch();
    }
    ~GlStage() {
        engine::AutoreleasePool::getInstance()->clear();
        harness.reset();
        engine::Renderer::setBackend(nullptr);
    }
    GlStage(const GlStage&) = delete;
    GlStage& operator=(const GlStage&) = delete;

    static GameHarness::Options unlaunched(GameHarness::Options o) {
        o.launch = false;
        return o;
    }
    std::unique_ptr<GameHarness> harness;
    GameHarness& h;
};
