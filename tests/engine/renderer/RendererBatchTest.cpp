/*
 * Queues quads and mesh commands between beginFrame and endFrame on a backend that draws nothing,
 * then checks how they were grouped into draw calls. The fixture installs that backend, turns its
 * recording on and supplies two textures; its helpers queue work and turn the recorded draws into
 * short strings, so a whole frame is compared as one ordered list. The renderer and backend are
 * shared static state, so each test sets the backend before drawing. The last two tests skip the
 * fixture: one checks call counting without a recording, the other the projection matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

// What a recorded draw was: "quads N", "mesh N" (indices) and its scissor.
std::string describe(const DrawRecord& d) {
    // The quad figure is the number of recorded quads, the mesh figure the command's own count, so
    // the triangle reads "mesh 3".
    std::string s = d.command.indices == DrawCommand::Indices::Quads ? "quads " + std::to_string(d.quads.size())
                                                                     : "mesh " + std::to_string(d.command.count);
    // Just the x origin and the width are printed, cut to whole numbers: a clip from 40 to 60
    // reads "scissor 40,20". Tests that compare these strings don't notice a change in y or
    // height.
    if (d.command.clip.scissor)
        s += " scissor " + std::to_string(int(d.command.clip.scissorRect.origin.x)) + "," +
             std::to_string(int(d.command.clip.scissorRect.size.width));
    return s;
}

class RendererBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Passing null leaves a working null backend in place, not a null pointer. Recording is a
        // setting of that backend, so it is turned on after the switch.
        Renderer::setBackend(nullptr);
        Renderer::backend()->setRecording(true);
        r = Renderer::getInstance();
        // Both textures get the same single white pixel; batching has to tell them apart as
        // objects, not by content.
        Image img;
        img.width = img.height = 1;
        img.rgba = {255, 255, 255, 255};
        a = Texture2D::createWithImage(img, "a");
        b2 = Texture2D::createWithImage(img, "b");
    }
    void TearDown() override {
        // The fixture holds a reference to each texture from its creation and gives it back here.
        a->release();
        b2->release();
        Renderer::setBackend(nullptr);
        AutoreleasePool::getInstance()->clear();
    }
    // The quad's geometry is left at its default because the grouping tests vary only texture,
    // program, blend, uniforms and clip.
    void quad(Texture2D* t, GLProgram* p = nullptr, const BlendFunc& bl = BlendFunc::ALPHA_PREMULTIPLIED) {
        r->addQuad(t, p, bl, Quad());
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const DrawRecord& d : Renderer::backend()->recordedDraws()) out.push_back(describe(d));
        return out;
    }
    // A triangle of three 2D points drawn from a span of indices.
    void triangle() {
        // The command takes bare pointers to these arrays, so they are static and stay valid after
        // the function returns.
        static const float pos[] = {0, 0, 10, 0, 0, 10};
        static const uint16_t idx[] = {0, 1, 2};
        DrawCommand c;
        c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, 0, 0, 0});
        c.addStream({pos, sizeof(pos), nullptr});
        c.indices = DrawCommand::Indices::Span;
        c.indexData = idx;
        c.count = 3;
        r->addCommand(c);
    }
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
    triangle();                    // a mesh in between keeps its place
    quad(nullptr);                 // same key, but the mesh split it
    r->endFrame();
    // The quads add up to 3+1+1+1+2+1 = 9. The mesh is one of the seven calls but adds nothing to
    // the quad count.
    const std::vector<std::string> want = {"quads 3", "quads 1", "quads 1", "quads 1", "quads 2", "mesh 3", "quads 1"};
    EXPECT_EQ(calls(), want);
    EXPECT_EQ(r->drawCallsLastFrame(), 7);
    EXPECT_EQ(r->quadsLastFrame(), 9);
}

TEST_F(RendererBatch, ScissorChangesFlushAndNestedOnesIntersect) {
    r->beginFrame(10, 10, Rect(0, 0, 100, 100));
    quad(a);
    r->pushScissor(Rect(10, 0, 50, 100));
    quad(a);
    triangle();  // a command takes the clip of where it is added
    // The open clip spans x 10 to 60 and this one 40 to 90, so what remains is 40 to 60: origin
    // 40, width 20.
    r->pushScissor(Rect(40, 0, 50, 100));
    quad(a);
    // Popping brings back the enclosing clip, hence "10,50" a second time in the list below.
    r->popScissor();
    quad(a);
    r->popScissor();
    r->popScissor();  // unbalanced pop is ignored
    quad(a);
    r->pushScissor(Rect(0, 0, 5, 5));  // left open: the next frame starts without it
    r->endFrame();
    const std::vector<std::string> want = {"quads 1", "quads 1 scissor 10,50", "mesh 3 scissor 10,50",
                                           "quads 1 scissor 40,20", "quads 1 scissor 10,50", "quads 1"};
    EXPECT_EQ(calls(), want);
    // The record starts again with the new frame, so calls() shows one entry and not the six from
    // before.
    r->beginFrame(10, 10, Rect(0, 0, 100, 100));
    quad(a);
    r->endFrame();
    EXPECT_EQ(calls(), std::vector<std::string>{"quads 1"});
}

TEST_F(RendererBatch, NodesSharingAProgramKeepTheirOwnUniformValues) {
    GLProgram* prog = GLProgram::createWithSources("void main(){}", "void main(){}");
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    // Uniforms are set on the shared program between quads, so the renderer has to tie the current
    // value to the quads queued under it.
    prog->setUniform1f("u_level", 0.25f);
    quad(a, prog);
    quad(a, prog);  // same value: same batch
    prog->setUniform1f("u_level", 0.75f);
    quad(a, prog);
    prog->setUniform1f("u_level", 0.75f);  // set again, unchanged: still one batch
    quad(a, prog);
    r->endFrame();
    const std::vector<DrawRecord> draws = Renderer::backend()->recordedDraws();
    // An assertion, not an expectation: the lines below index both entries and would read past the
    // end if there were fewer.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].quads.size(), 2u);
    EXPECT_EQ(draws[1].quads.size(), 2u);
    ASSERT_NE(draws[0].uniform("u_level"), nullptr);
    EXPECT_FLOAT_EQ(draws[0].uniform("u_level")->f[0], 0.25f);  // not the value set later
    EXPECT_FLOAT_EQ(draws[1].uniform("u_level")->f[0], 0.75f);
}

TEST_F(RendererBatch, TheRecordOfAFrameKeepsEachDrawsDataAndTargets) {
    Texture2D* target = Texture2D::createRenderTarget(8, 8);
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    Quad q;
    // 7 is a marker that lets the recorded copy of this quad be recognised below.
    q.tr.x = 7;
    r->addQuad(a, nullptr, BlendFunc::ADDITIVE, q);
    ASSERT_TRUE(r->beginTarget(target, Color4F(), true));
    r->addQuad(nullptr, nullptr, BlendFunc{0, 0x0303}, Quad());  // erasing: ZERO, ONE_MINUS_SRC_ALPHA
    r->endTarget();
    triangle();
    r->endFrame();
    const auto& rec = Renderer::backend()->record();
    using K = RenderBackend::Event::Kind;
    // The five events are a draw, the start of the target, a draw into it, its end and the mesh.
    // Entering and leaving the target each send out the quads waiting until then, which keeps the
    // order.
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[0].kind, K::Draw);
    EXPECT_EQ(rec[0].draw.texture, a);
    EXPECT_EQ(rec[0].draw.blend, BlendFunc::ADDITIVE);
    ASSERT_EQ(rec[0].draw.quads.size(), 1u);
    EXPECT_EQ(rec[0].draw.quads[0].tr.x, 7.0f);  // a copy: the renderer's buffer is reused
    EXPECT_EQ(rec[1].kind, K::BeginTarget);
    EXPECT_EQ(rec[1].target, target);
    EXPECT_EQ(rec[2].draw.blend, (BlendFunc{0, 0x0303}));
    EXPECT_EQ(rec[3].kind, K::EndTarget);
    EXPECT_EQ(rec[4].draw.indexList, (std::vector<uint16_t>{0, 1, 2}));
    ASSERT_EQ(rec[4].draw.streams.size(), 1u);
    // Three points of two floats each, so the recorded stream holds the bytes themselves, 24 with
    // 4-byte floats.
    EXPECT_EQ(rec[4].draw.streams[0].size(), 6 * sizeof(float));
    target->release();
}

TEST_F(RendererBatch, CountsBelongToTheFinishedFrameAndLongRunsSplit) {
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    // One run of identical quads, five more than a batch can hold. The full batch is sent during
    // the loop and the five left over wait for endFrame, giving one call before it and two after.
    for (size_t i = 0; i < Renderer::kMaxQuadsPerBatch + 5; ++i) quad(a);
    EXPECT_EQ(r->drawCallsThisFrame(), 1);  // the first full run went out
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
    r->beginFrame(10, 10, Rect(0, 0, 10, 10));
    quad(a);
    EXPECT_EQ(r->drawCallsLastFrame(), 2);  // still the previous frame's
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 1);
    // A frame with nothing queued must set the count back to 0, not keep the earlier 1.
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
    // The three quads have the same texture, program and blend, so only the target's start and end
    // can separate them into three calls.
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    EXPECT_TRUE(r->beginTarget(t, Color4F(), true));
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    r->endTarget();
    r->addQuad(nullptr, nullptr, BlendFunc(), Quad());
    r->endFrame();
    EXPECT_EQ(r->drawCallsLastFrame(), 3);
    Image img;
    // The null backend has no pixels to give, and says so by returning false.
    EXPECT_FALSE(b->readPixels(img));
    t->release();
}

TEST(RendererProjection, MapsTheVisibleRectToClipSpace) {
    Renderer::setBackend(nullptr);
    Renderer* r = Renderer::getInstance();
    r->beginFrame(100, 50, Rect(10, 20, 200, 100));
    // The pointer is fetched once and read again after beginTarget and endTarget, so the checks
    // also need the matrix to be updated in place.
    const float* m = r->projectionMatrix();
    // Column-major layout: m[12] and m[13] hold the translation. For the visible rect, x is scaled
    // by 2/200 = 0.01 and shifted by -1.1, so 10 gives -1 and 210 gives 1.
    auto clip = [&](float x, float y) { return Vec2(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]); };
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; };
    EXPECT_TRUE(near(clip(10, 20), Vec2(-1, -1)));
    EXPECT_TRUE(near(clip(210, 120), Vec2(1, 1)));
    Texture2D* t = Texture2D::createRenderTarget(40, 10);
    r->beginTarget(t, Color4F(), false);
    EXPECT_TRUE(near(clip(40, 10), Vec2(1, 1)));  // target: its own pixels
    EXPECT_TRUE(near(clip(0, 0), Vec2(-1, -1)));
    r->endTarget();
    // Ending the target has to restore the frame's projection, or later draws would be placed by
    // the target's 40 x 10 size.
    EXPECT_TRUE(near(clip(210, 120), Vec2(1, 1)));
    r->endFrame();
    t->release();
}
