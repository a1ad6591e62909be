/*
 * Draws one mixed scene through the backend in place when none is set, keeps that list of events,
 * then draws the same scene twice through a headless GL backend and compares the two lists entry
 * by entry. CheckedGl stores the GL state that each draw leaves behind, and the test walks both
 * lists with one index, keeping a stack of open targets to know which size and framebuffer a draw
 * should have. The scene is built once in SetUp and visited anew by each call of frame(), so its
 * nodes, textures and programs have to outlive the change of backend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "engine/node/ClippingNode.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

// A GL backend that notes each target switch and, after each draw, the command and the
// state GL then holds.
class CheckedGl : public Gles2Backend {
public:
    using Gles2Backend::Gles2Backend;
    // A target switch fills in kind and, for a begin, target. The other fields keep their defaults
    // then, so they mean something only when kind is Draw.
    struct Seen {
        Event::Kind kind = Event::Kind::Draw;
        Texture2D* target = nullptr;
        DrawRecord draw;
        BoundState state;
        std::vector<std::vector<float>> uniforms;  // of draw.command.uniforms, in their order
        std::vector<float> mvp;
    };
    // Entries since the last beginFrame. The test indexes them in step with the recorded events,
    // so one event has to give exactly one entry.
    std::vector<Seen> seen;

    void beginFrame(int w, int h, const Rect& visible) override {
        Gles2Backend::beginFrame(w, h, visible);
        // Without this the second pass would be compared with the first pass's events.
        seen.clear();
    }
    void draw(const DrawCommand& c) override {
        // Has to come first: boundState() and uniformInUse() below read what this draw left in GL.
        Gles2Backend::draw(c);
        Seen s;
        s.draw = DrawRecord(c);
        s.state = boundState();
        // Stored in the map's own order, because the test pairs the values up by walking the same
        // map with a running index. Integer uniforms are asked for as such but kept as floats like
        // the rest.
        if (c.uniforms)
            for (const auto& kv : *c.uniforms)
                s.uniforms.push_back(uniformInUse(kv.first, size_t(kv.second.size), kv.second.kind == UniformValue::Kind::Int));
        s.mvp = uniformInUse(GLProgram::kUniformMVPMatrix, 16, false);
        seen.push_back(std::move(s));
    }
    bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear) override {
        // The entry is added even when this returns false, which keeps the list in step, and the
        // result is passed on unchanged.
        const bool ok = Gles2Backend::beginTarget(target, clear, doClear);
        Seen s;
        s.kind = Event::Kind::BeginTarget;
        s.target = target;
        seen.push_back(std::move(s));
        return ok;
    }
    void endTarget() override {
        Gles2Backend::endTarget();
        Seen s;
        s.kind = Event::Kind::EndTarget;
        seen.push_back(std::move(s));
    }
};

// A node whose drawing is whatever it is given.
class Step : public Node {
public:
    // The node is autoreleased, so it has to be added to a parent or retained before the pool is
    // next cleared. fn runs each time the node is drawn, so whatever it captures by pointer must
    // live that long.
    static Step* make(std::function<void(Renderer*)> fn, float globalZ = 0) {
        auto* s = new Step();
        s->init();
        s->fn_ = std::move(fn);
        s->setGlobalZOrder(globalZ);
        s->autorelease();
        return s;
    }
    // The node's transform is ignored: what fn_ queues has to place itself.
    void draw(Renderer* r, const AffineTransform&) override { fn_(r); }

private:
    std::function<void(Renderer*)> fn_;
};

// Four opaque texels, 16 bytes in all. The fixture gives up its reference with one release() in
// TearDown, with no retain() before it.
Texture2D* solid(uint8_t r, uint8_t g, uint8_t b, const char* name) {
    Image img;
    img.width = img.height = 2;
    for (int i = 0; i < 4; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return Texture2D::createWithImage(img, name);
}

// The colour comes from u_tint alone, so nodes that share this program differ only by the value
// set before their quad.
const char* kTintVsh =
    "attribute vec4 a_position; uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; }\n";
const char* kTintFsh = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }\n";
const char* kMixVsh =
    "attribute vec4 a_position; attribute vec2 a_texCoord; uniform mat4 u_MVPMatrix; varying vec2 v_uv;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; v_uv = a_texCoord; }\n";
// With u_mix at 0.25 the result is three quarters of u_texture and one quarter of u_texture2: red
// and blue give about (191, 0, 64).
const char* kMixFsh =
    "varying vec2 v_uv; uniform sampler2D u_texture; uniform sampler2D u_texture2; uniform float u_mix;\n"
    "void main() { gl_FragColor = mix(texture2D(u_texture, v_uv), texture2D(u_texture2, v_uv), u_mix); }\n";

// Matrices are column-major, element (row, col) at col * 4 + row, so the translation of t sits in
// b[12] and b[13]. The product applies t to a point first and a after it. The sums build up in r,
// which therefore has to start at zero.
Renderer::Mat4 times(const Renderer::Mat4& a, const AffineTransform& t) {
    const Renderer::Mat4 b = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    Renderer::Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[size_t(col * 4 + row)] += a[size_t(k * 4 + row)] * b[size_t(col * 4 + k)];
    return r;
}

// One frame of everything the renderer hands a backend: the built-in program and two of
// our own (one shared by two nodes with their own values), textures on units 0 and 1 (new
// to the GPU), a scissor, a clipping node's stencil, a render texture painted half way
// through (with a scissor, a clip and a global-z node of its own) and shown, and global-z
// nodes around it.
class MixedFrame : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        // Textures and programs are made before there is a GL context, so the first GL frame has
        // to create their GPU side and the second finds it there.
        Renderer::setBackend(nullptr);
        a = solid(255, 0, 0, "a");
        b = solid(0, 255, 0, "b");
        c = solid(0, 0, 255, "c");
        tint = GLProgram::createWithSources(kTintVsh, kTintFsh);
        mixer = GLProgram::createWithSources(kMixVsh, kMixFsh);
        // The units match the slots that mixed() fills: textures[0] holds a and textures[1] holds
        // c.
        mixer->setUniform1i("u_texture", 0);
        mixer->setUniform1i("u_texture2", 1);
        mixer->setUniform1f("u_mix", 0.25f);
        rt = RenderTexture::create(32, 32);
        root = Node::create();
        // These two retains keep root and rt alive until TearDown, which balances them.
        root->retain();
        rt->retain();

        root->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
        Sprite* sa = Sprite::createWithTexture(a);
        sa->setPosition(Vec2(10, 50));
        sa->setScale(6);
        root->addChild(sa);
        // Both nodes change u_tint on the same program before either frame ends, so each quad has
        // to keep the value set just before it, red at x 0 and blue at x 16.
        root->addChild(tinted(1, 0, 0, 0));
        root->addChild(tinted(0, 0, 1, 16));
        root->addChild(Step::make([this](Renderer* r) {
            // Of the 40 x 40 quad only x 8 to 32 and y 8 to 28 can show. The pop has to follow the
            // quad, or the scissor would also apply to the nodes visited next.
            r->pushScissor(Rect(8, 8, 24, 20));
            r->addQuad(b, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, GlFixture::rect(0, 0, 40, 40));
            r->popScissor();
        }));
        root->addChild(mixed(0));
        LayerColor* low = LayerColor::create(Color4B(255, 255, 0, 255), 12, 12);
        // This layer and mixed(2) at the end are held back until drawDeferred and come out in the
        // order 1, 2. The render texture is painted between their visits, so they must still land
        // on the screen.
        low->setGlobalZOrder(1);
        root->addChild(low);
        root->addChild(clipped(40));
        root->addChild(painter());
        // Centred here, the 32 x 32 picture covers x and y from 32 to 64. It is added after the
        // painter, so it shows what was painted in the same frame.
        rt->setPosition(Vec2(48, 48));
        root->addChild(rt);
        root->addChild(mixed(2));
    }
    void TearDown() override {
        if (root) root->release();
        if (rt) rt->release();
        a->release();
        b->release();
        c->release();
        AutoreleasePool::getInstance()->clear();  // programs go while their context lives
        Renderer::setBackend(nullptr);
    }

    Step* tinted(float r, float g, float bl, float x) {
        // Colour and position are copied, while tint is reached through this when the node is
        // drawn. The uniform has to be set before addQuad, since the next node overwrites it.
        return Step::make([=](Renderer* renderer) {
            tint->setUniform4f("u_tint", r, g, bl, 1);
            renderer->addQuad(nullptr, tint, BlendFunc::ALPHA_PREMULTIPLIED, GlFixture::rect(x, 0, 16, 8));
        });
    }
    // The mixing program over a and c, moved by its transform.
    Step* mixed(float globalZ) {
        return Step::make(
            [this, globalZ](Renderer* r) {
                const Quad q = GlFixture::rect(0, 0, 10, 10);
                // In strip order this makes the triangles bl, br, tl and br, tl, tr, which
                // together cover the quad.
                const V2F_C4B_T2F strip[4] = {q.bl, q.br, q.tl, q.tr};
                DrawCommand cmd;
                cmd.primitive = Primitive::TriangleStrip;
                const uint8_t s = cmd.addStream({strip, sizeof(strip), nullptr});
                const auto stride = uint16_t(sizeof(V2F_C4B_T2F));
                // Positions start at byte 0 and texture coordinates at byte 12, after two floats
                // (8 bytes) and a four byte colour. The colour is not declared, as the program has
                // no attribute for it.
                cmd.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, s, stride, 0});
                cmd.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, AttribType::Float, false, s, stride, 12});
                cmd.count = 4;
                cmd.textures[0] = a;
                cmd.textures[1] = c;
                cmd.program = mixer;
                cmd.blend = BlendFunc::ADDITIVE;
                // The vertices stay at 0 to 10, so only the matrix moves them: tx is 30 for
                // mixed(0), 38 for mixed(2) and 42 for mixed(3). The last lies beyond the 32 wide
                // render texture, which does not matter here, as state and not pixels is compared.
                cmd.transform.tx = 30 + globalZ * 4;
                cmd.transform.ty = 20;
                r->addCommand(cmd);
            },
            globalZ);
    }
    ClippingNode* clipped(float x) {
        LayerColor* shape = LayerColor::create(Color4B(255, 255, 255, 200), 10, 10);
        shape->setPosition(Vec2(x, 4));
        ClippingNode* clip = ClippingNode::create(shape);
        // The shape's alpha is 200 / 255, about 0.78, so it passes the threshold of 0.5 and marks
        // its 10 x 10 square, to which the 64 x 64 content is cut. A threshold below 1 also
        // selects a different built-in program.
        clip->setAlphaThreshold(0.5f);
        clip->addChild(LayerColor::create(Color4B(0, 255, 255, 255), 64, 64));
        return clip;
    }
    // Paints the render texture while it is drawn.
    Step* painter() {
        Node* content = Node::create();
        content->addChild(LayerColor::create(Color4B(255, 0, 255, 255), 20, 20));
        content->addChild(Step::make([this](Renderer* r) {
            r->pushScissor(Rect(4, 4, 8, 8));
            r->addQuad(c, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, GlFixture::rect(0, 0, 32, 32));
            r->popScissor();
        }));
        content->addChild(clipped(2));
        content->addChild(mixed(3));
        content->addChild(tinted(0, 1, 0, 10));
        // This reference is handed to painted, whose deleter releases it. The content is not part
        // of the tree under root, so nothing else visits it.
        content->retain();
        painted.reset(content);
        return Step::make([this](Renderer* r) {
            rt->beginWithClear(0, 0, 0, 1);
            // Everything visited here belongs to rt, even mixed(3) with its global z: it has to be
            // drawn before end() and not with the screen's deferred nodes.
            painted->visit(r, AffineTransform::IDENTITY);
            rt->end();
        });
    }

    void frame() {
        Renderer* r = Renderer::getInstance();
        r->beginFrame(kSize, kSize, Rect(0, 0, kSize, kSize));
        root->visit(r, AffineTransform::IDENTITY);
        // Comes after the visit, when all global-z draws of the screen are known, and before
        // endFrame, so that they are still part of this frame.
        r->drawDeferred();
        r->endFrame();
    }

    Texture2D *a = nullptr, *b = nullptr, *c = nullptr;
    // Not released by hand: the pool cleared in TearDown lets them go.
    GLProgram *tint = nullptr, *mixer = nullptr;
    RenderTexture* rt = nullptr;
    Node* root = nullptr;
    // Nodes are reference counted, so the pointer gives up its reference instead of deleting the
    // node.
    struct Releaser {
        void operator()(Node* n) const { n->release(); }
    };
    std::unique_ptr<Node, Releaser> painted;
};

// The handle holds the GL texture name itself, not an address.
unsigned glName(Texture2D* t) { return unsigned(reinterpret_cast<uintptr_t>(t->backendHandle)); }

}  // namespace

TEST_F(MixedFrame, DrawnWithGlEveryDrawHasTheOrderAndStateTheNullBackendRecorded) {
    if (!EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    Renderer::backend()->setRecording(true);
    frame();
    // Kept in a vector of its own, since the backend it comes from is replaced below.
    const std::vector<RenderBackend::Event> recorded = Renderer::backend()->record();

    auto ctx = std::make_unique<EglHeadless>();
    ASSERT_TRUE(ctx->create(kSize, kSize));
    // The context has to be current before the backend is built on it. The backend then takes it
    // over, so the two live equally long.
    ctx->makeCurrent();
    auto backend = std::make_unique<CheckedGl>(kSize, kSize);
    ASSERT_TRUE(backend->ok());
    backend->adoptContext(std::move(ctx));
    // Ownership moves to the renderer on the next line, so this plain pointer is good until
    // another backend is set.
    CheckedGl* gl = backend.get();
    Renderer::setBackend(std::move(backend));

    for (int pass = 0; pass < 2; ++pass) {  // the second with everything on the GPU already
        SCOPED_TRACE(pass == 0 ? "first frame" : "second frame");
        frame();
        ASSERT_EQ(gl->seen.size(), recorded.size());
        // Targets open at this point of the list, the innermost last. Empty means the screen.
        std::vector<Texture2D*> targets;
        int draws = 0, custom = 0, unit1 = 0, stencilled = 0, scissored = 0, inTargets = 0;
        for (size_t i = 0; i < recorded.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i));
            const RenderBackend::Event& want = recorded[i];
            const CheckedGl::Seen& got = gl->seen[i];
            // Stops the test on a mismatch, because one shifted event would make all later
            // comparisons meaningless.
            ASSERT_EQ(int(got.kind), int(want.kind));
            if (want.kind == RenderBackend::Event::Kind::BeginTarget) {
                EXPECT_EQ(got.target, want.target);
                targets.push_back(want.target);
                continue;
            }
            if (want.kind == RenderBackend::Event::Kind::EndTarget) {
                targets.pop_back();
                continue;
            }
            const DrawCommand& cmd = got.draw.command;
            EXPECT_TRUE(cmd.sameKey(want.draw.command));
            EXPECT_EQ(got.draw.streams, want.draw.streams);
            const Gles2Backend::BoundState& st = got.state;
            ++draws;

            // Where it lands: the screen or the target open when it was queued.
            const int w = targets.empty() ? kSize : targets.back()->getPixelsWide();
            const int h = targets.empty() ? kSize : targets.back()->getPixelsHigh();
            if (targets.empty()) EXPECT_EQ(st.framebuffer, gl->screenFramebuffer());
            else EXPECT_EQ(st.colorAttachment, glName(targets.back()));
            inTargets += !targets.empty();
            // 64 x 64 on the screen and 32 x 32 inside rt, so a viewport left over from before a
            // switch is noticed at the next draw.
            EXPECT_EQ(std::vector<int>(st.viewport, st.viewport + 4), (std::vector<int>{0, 0, w, h}));

            // Program, its values and the projection of its own target.
            const bool own = cmd.program && cmd.program->linked();
            custom += own;
            EXPECT_EQ(st.program, own ? cmd.program->getProgram() : gl->builtInProgram(cmd.clip.alphaThreshold < 1, cmd.hasAttrib(GLProgram::kAttribColor)));
            size_t u = 0;
            if (cmd.uniforms)
                for (const auto& kv : *cmd.uniforms) {
                    const UniformValue& v = kv.second;
                    std::vector<float> as;
                    if (v.kind == UniformValue::Kind::Int) as.assign(v.i.begin(), v.i.end());
                    else as = v.f;
                    // The matrix is compared below with a tolerance instead. The index still moves
                    // on, because CheckedGl stored an entry for it too.
                    if (kv.first != GLProgram::kUniformMVPMatrix) {
                        EXPECT_EQ(got.uniforms[u], as) << kv.first;
                    }
                    ++u;
                }
            // The projection maps 0 to w onto -1 to 1, so the same transform gives another matrix
            // in another target. For mixed(2) on the screen, element 12 is 38 * 2 / 64 - 1 =
            // 0.1875.
            const Renderer::Mat4 mvp = times(Renderer::ortho(Rect(0, 0, float(w), float(h))), cmd.transform);
            ASSERT_EQ(got.mvp.size(), 16u);
            for (size_t k = 0; k < 16; ++k) EXPECT_NEAR(got.mvp[k], mvp[k], 1e-5) << "matrix " << k;

            // Textures of each unit it uses.
            for (size_t unit = 0; unit < DrawCommand::kMaxTextures; ++unit) {
                Texture2D* t = cmd.textures[unit];
                // A higher unit that the command leaves empty is not checked, as it may still hold
                // an earlier draw's texture.
                if (t) {
                    EXPECT_EQ(st.textures[unit], glName(t)) << "unit " << unit;
                } else if (unit == 0) {
                    EXPECT_NE(st.textures[0], 0u);  // plain white
                }
            }
            unit1 += cmd.textures[1] != nullptr;

            // Blend and clipping.
            EXPECT_TRUE(st.blend);
            EXPECT_EQ(st.blendSrc, cmd.blend.src);
            EXPECT_EQ(st.blendDst, cmd.blend.dst);
            EXPECT_EQ(st.scissor, cmd.clip.scissor);
            // The box is compared only while the scissor is on, since GL keeps the old box when
            // the test is switched off. Edges are rounded to whole pixels: Rect(8, 8, 24, 20) has
            // to give 8, 8, 24, 20.
            if (cmd.clip.scissor) {
                const Rect& s = cmd.clip.scissorRect;
                EXPECT_EQ(std::vector<int>(st.scissorBox, st.scissorBox + 4),
                          (std::vector<int>{int(std::lround(s.getMinX())), int(std::lround(s.getMinY())),
                                            int(std::lround(s.size.width)), int(std::lround(s.size.height))}));
                ++scissored;
            }
            EXPECT_EQ(st.stencil.enabled, cmd.clip.stencil.enabled);
            if (cmd.clip.stencil.enabled) {
                EXPECT_TRUE(st.stencil == cmd.clip.stencil);
                ++stencilled;
            }
            // One flag in the command stands for red, green, blue and alpha together.
            for (bool channel : st.colorWrite) EXPECT_EQ(channel, cmd.clip.colorWrite);
        }
        // The frame holds what it is meant to.
        EXPECT_GE(draws, 14);
        EXPECT_GE(custom, 5);
        EXPECT_GE(unit1, 3);
        EXPECT_GE(stencilled, 4);
        EXPECT_GE(scissored, 2);
        EXPECT_GE(inTargets, 5);
    }
}
