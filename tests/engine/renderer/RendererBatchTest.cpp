#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

// Null backend that also writes down what reached it.
struct RecordingBackend : RenderBackend {
    std::vector<std::string>* log = nullptr;
    void drawBatch(const QuadBatch& b) override { log->push_back("draw " + std::to_string(b.quads.size())); }
    void setScissor(bool on, const Rect& r) override {
        log->push_back(on ? "scissor " + std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.size.width))
                          : "scissor off");
    }
};

class RendererBatch : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<RecordingBackend>();
        b->log = &calls;
        Renderer::setBackend(std::move(b));
        r = Renderer::getInstance();
        Image img;
        img.width = img.height = 1;
        img.rgba = {255, 255, 255, 255};
        a = Texture2D::createWithImage(img, "a");
        b2 = Texture2D::createWithImage(img, "b");
    }
    void TearDown() override {
        a->release();
        b2->release();
        Renderer::setBackend(nullptr);
    }
    void quad(Texture2D* t, GLProgram* p = nullptr, const BlendFunc& bl = BlendFunc::ALPHA_PREMULTIPLIED) {
        r->addQuad(t, p, bl, Quad());
    }
    std::vector<std::string> calls;
    Renderer* r = nullptr;
    Texture2D *a = nullptr, *b2 = nullptr;
};

}  // namespace

TEST_F(RendererBatch, ConsecutiveQuadsShareACallUntilSomethingChanges) {
    GLProgram* prog = GLProgram::createWithSources("void main(){}", "void main(){}");
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    quad(a); quad(a); quad(a);     // one run
    quad(b2);                      // texture change
    quad(b2, prog);                // program change
    quad(b2, prog, BlendFunc::ADDITIVE);  // blend change
    quad(nullptr); quad(nullptr);  // untextured run
    r->addCustom([&] { calls.push_back("custom"); });
    quad(nullptr);                 // same key, but the custom draw split it
    r->endFrame();
    const std::vector<std::string> want = {"draw 3", "draw 1", "draw 1", "draw 1", "draw 2", "custom", "draw 1"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(r->drawCallsLastFrame(), 6);
    EXPECT_EQ(r->quadsLastFrame(), 9);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(RendererBatch, ScissorChangesFlushAndNestedOnesIntersect) {
    r->beginFrame(10, 10, Rect(0, 0, 100, 100));
    quad(a);
    r->pushScissor(Rect(10, 0, 50, 100));
    quad(a);
    r->pushScissor(Rect(40, 0, 50, 100));
    quad(a);
    r->popScissor();
    r->popScissor();
    r->popScissor();  // unbalanced pop is ignored
    r->pushScissor(Rect(0, 0, 5, 5));  // left open: endFrame switches it off
    r->endFrame();
    const std::vector<std::string> want = {"draw 1", "scissor 10,50", "draw 1", "scissor 40,20", "draw 1",
                                           "scissor 10,50", "scissor off", "scissor 0,5", "scissor off"};
    EXPECT_EQ(calls, want);
}

TEST_F(RendererBatch, CountsBelongToTheFinishedFrameAndLongRunsSplit) {
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    for (size_t i = 0; i < Renderer::kMaxQuadsPerBatch + 5; ++i) quad(a);
    EXPECT_EQ(r->drawCallsThisFrame(), 1);  // the first full run went out
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    quad(a);
    EXPECT_EQ(r->drawCallsLastFrame(), 2);  // still the previous frame's
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 1);
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 0);
}

TEST(RendererNullBackend, CountsDrawCallsAndTargetsBalance) {
    Renderer::setBackend(nullptr);
    RenderBackend* b = Renderer::backend();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isNull());
    Renderer* r = Renderer::getInstance();
    Texture2D* t = Texture2D::createRenderTarget(8, 8);
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    EXPECT_TRUE(r->beginTarget(t, Color4F(), true));
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    r->endTarget();
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 3);
    Image img;
    EXPECT_FALSE(b->readPixels(img));
    t->release();
}

TEST(RendererProjection, MapsTheVisibleRectToClipSpace) {
    Renderer::setBackend(nullptr);
    Renderer* r = Renderer::getInstance();
    r->beginFrame(100, 50, Rect(10, 20, 200, 100));
    const float* m = r->projectionMatrix();
    auto clip = [&](float x, float y) { return Vec2(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]); };
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; };
    EXPECT_TRUE(near(clip(10, 20), Vec2(-1, -1)));
    EXPECT_TRUE(near(clip(210, 120), Vec2(1, 1)));
    Texture2D* t = Texture2D::createRenderTarget(40, 10);
    r->beginTarget(t, Color4F(), false);
    EXPECT_TRUE(near(clip(40, 10), Vec2(1, 1)));  // target: its own pixels
    EXPECT_TRUE(near(clip(0, 0), Vec2(-1, -1)));
    r->endTarget();
    EXPECT_TRUE(near(clip(210, 120), Vec2(1, 1)));
    r->endFrame();
    t->release();
}
