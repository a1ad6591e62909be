/*
 * Draws quads, meshes and small node trees through the renderer on a real GL context and compares
 * the pixels read back with values worked out by hand. Each test queues its work between begin()
 * and end(); end() returns the finished image, and the draw call counter then tells how the work
 * was batched. Coordinates have their origin at the bottom-left, while the rows of an Image start
 * at the top. Together the tests pin down two sides of batching: what may share a draw call, and
 * what has to split it to keep order, blending and uniforms right.
 */
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "GlFixture.h"
#include "engine/base/log.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GpuBuffer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;
using Gles2BackendTest = GlFixture;

namespace {

// 2 x 2 picture: red, green / blue, half-transparent white (straight alpha).
Texture2D* quadrantTexture() {
    // The bytes run from the top row down, so blue ends up bottom-left and the half-transparent
    // white bottom-right. The caller owns the returned texture and releases it.
    Image img;
    img.width = img.height = 2;
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    return Texture2D::createWithImage(img, "quadrants");
}

}  // namespace

TEST_F(Gles2BackendTest, TexturedQuadLandsWhereItIsAndTakesTheOpacity) {
    Texture2D* tex = quadrantTexture();
    begin();
    // Opacity 128 as the sprite sends it: premultiplied vertex colour.
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(16, 16, 32, 32, {128, 128, 128, 128}));
    Image img = end();
    ASSERT_EQ(img.width, kSize);
    ASSERT_EQ(img.height, kSize);
    EXPECT_RGB_NEAR(at(img, 17, 46), 128, 0, 0);   // top-left texel: first image row is the top
    EXPECT_RGB_NEAR(at(img, 46, 46), 0, 128, 0);
    EXPECT_RGB_NEAR(at(img, 17, 17), 0, 0, 128);
    // The texel's 255 becomes 128 when multiplied by its alpha of 128/255, and the vertex colour
    // of 128/255 halves that again to 64. The black below adds nothing.
    EXPECT_RGB_NEAR(at(img, 46, 17), 64, 64, 64);  // 50% texel at 50% opacity
    // One point just past each edge: the quad fills pixels 16 to 47, so 15 and 48 must still be
    // black on both axes.
    for (auto p : {std::pair<int, int>{15, 30}, {48, 30}, {30, 15}, {30, 48}}) EXPECT_RGB_NEAR(at(img, p.first, p.second), 0, 0, 0);
    // The half-transparent quad leaves the frame opaque: 128 from the source plus 255 * (1 -
    // 128/255) = 127 from below gives 255.
    EXPECT_EQ(at(img, 17, 46).a, 255);
    tex->release();
}

TEST_F(Gles2BackendTest, ColourQuadBlendsOverWhatIsBelow) {
    begin();
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {255, 0, 0, 255}));
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(8, 8, 16, 16, {0, 128, 0, 128}));
    Image img = end();
    // Premultiplied blending adds the source as it is and keeps 1 - 128/255 of what is below: red
    // falls from 255 to 127, and green arrives as 128.
    EXPECT_RGB_NEAR(at(img, 16, 16), 127, 128, 0);
    EXPECT_RGB_NEAR(at(img, 40, 40), 255, 0, 0);
    EXPECT_EQ(r->drawCallsLastFrame(), 1);  // same texture (none), program and blend
}

TEST_F(Gles2BackendTest, ScissorsClipAndNestedOnesIntersect) {
    begin();
    r->pushScissor(Rect(0, 0, 32, 64));
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 32, {255, 0, 0, 255}));
    // On its own this rectangle would let x 16..64 through; cut with the one already pushed it
    // leaves x 16..32. That is why (32, 40) must be black although it lies inside the inner
    // rectangle.
    r->pushScissor(Rect(16, 0, 48, 64));
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 32, 64, 32, {0, 255, 0, 255}));
    // Each push has its pop, and both come before the blue quad, which lies outside the outer
    // scissor and would vanish if one were still active.
    r->popScissor();
    r->popScissor();
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(60, 60, 4, 4, {0, 0, 255, 255}));
    Image img = end();
    EXPECT_RGB_NEAR(at(img, 31, 10), 255, 0, 0);
    EXPECT_RGB_NEAR(at(img, 32, 10), 0, 0, 0);
    EXPECT_RGB_NEAR(at(img, 15, 40), 0, 0, 0);   // outside the inner scissor
    EXPECT_RGB_NEAR(at(img, 16, 40), 0, 255, 0);
    EXPECT_RGB_NEAR(at(img, 31, 40), 0, 255, 0);
    EXPECT_RGB_NEAR(at(img, 32, 40), 0, 0, 0);   // outside the outer one
    EXPECT_RGB_NEAR(at(img, 62, 62), 0, 0, 255);  // popped: no clip
}

TEST_F(Gles2BackendTest, AdditiveBlendAddsOverAColour) {
    begin();
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {200, 0, 0, 255}));
    r->addQuad(nullptr, nullptr, BlendFunc::ADDITIVE, rect(0, 0, 32, 64, {100, 0, 255, 128}));
    Image img = end();
    // Red is 200 + 100 * 128/255 = 250, and blue is 0 + 255 * 128/255 = 128.
    EXPECT_RGB_NEAR(at(img, 10, 10), 250, 0, 128);  // dst + src * srcAlpha
    EXPECT_RGB_NEAR(at(img, 50, 10), 200, 0, 0);
    // The two quads differ in their blend function, which is fixed for a whole draw call, so they
    // cannot share one.
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
}

TEST_F(Gles2BackendTest, RenderTargetIsReadBackSavedAndReloaded) {
    Texture2D* target = Texture2D::createRenderTarget(32, 16);
    ASSERT_TRUE(target->isRenderTarget());
    begin();
    ASSERT_TRUE(r->beginTarget(target, Color4F(0, 0, 1, 1), true));
    // Target space: its pixels, origin bottom-left; red fills the bottom-left 8 x 8.
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 8, 8, {255, 0, 0, 255}));
    r->endTarget();
    // The frame was not touched by the target's drawing.
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 4, 4, {0, 255, 0, 255}));
    Image frame = end();
    EXPECT_RGB_NEAR(at(frame, 2, 2), 0, 255, 0);
    // The red square drawn into the target reaches 8 x 8, so it would show at (6, 6) if it had
    // gone to the frame.
    EXPECT_RGB_NEAR(at(frame, 6, 6), 0, 0, 0);

    Image img;
    ASSERT_TRUE(gl->readTexture(target, img));
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 16);
    // Row 0 is the top of the 16 rows, so the red square at y 0..8 occupies rows 8 to 15. Row 2
    // therefore still shows the blue clear colour.
    auto px = [&](int x, int row) { const uint8_t* p = &img.rgba[(size_t(row) * 32 + x) * 4]; return Color4B(p[0], p[1], p[2], p[3]); };
    EXPECT_RGB_NEAR(px(2, 15), 255, 0, 0);  // last row = bottom
    EXPECT_RGB_NEAR(px(2, 2), 0, 0, 255);
    EXPECT_RGB_NEAR(px(20, 15), 0, 0, 255);

    // The process id keeps test processes that run side by side from writing to the same file.
    const std::string path = "/tmp/pemo_rt_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(img.savePNG(path));
    Image back;
    ASSERT_TRUE(back.loadFile(path));
    std::remove(path.c_str());
    EXPECT_EQ(back.width, 32);
    EXPECT_EQ(back.height, 16);
    // PNG is lossless, so the bytes must match exactly, without the tolerance used for drawn
    // colours.
    EXPECT_EQ(back.rgba, img.rgba);
    target->release();
}

TEST_F(Gles2BackendTest, ManyQuadsOfOneTextureAreOneDrawCall) {
    Texture2D* tex = quadrantTexture();
    begin();
    for (int i = 0; i < 2000; ++i)
        r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(float(i % 60), float(i / 60 % 30), 4, 4));
    // The textured quads reach at most x 63 and y 33, so nothing else touches this corner. Having
    // no texture, this quad needs the second draw call.
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(60, 60, 4, 4, {0, 0, 255, 255}));
    Image img = end();
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
    EXPECT_EQ(r->quadsLastFrame(), 2001);
    EXPECT_RGB_NEAR(at(img, 62, 62), 0, 0, 255);
    // The quads overlap and later ones paint over earlier ones. The last to cover this pixel is i
    // = 1921, placed at x = 1921 % 60 = 1 and y = 1921 / 60 % 30 = 2, so its own bottom-left
    // corner is what shows.
    EXPECT_GT(at(img, 1, 2).b, 200);  // first quad: its bottom-left texel is blue

    begin();
    for (int i = 0; i < 2000; ++i) r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 4, 4));
    end();
    // One call, not three: the counter starts afresh with each frame.
    EXPECT_EQ(r->drawCallsLastFrame(), 1);
    tex->release();
}

TEST_F(Gles2BackendTest, EveryQuadOfALongBatchIsDrawnWhereItIs) {
    // 256 quads of one batch, each its own colour in a 16 x 16 grid of 4 x 4 squares, with and
    // without vertex colour (white quads take the plain program).
    for (bool tinted : {true, false}) {
        SCOPED_TRACE(tinted ? "tinted" : "white");
        begin();
        for (int i = 0; i < 256; ++i) {
            // The colour follows from the index, so a quad drawn from the wrong vertices shows.
            // For i = 37 the square is column 5, row 2, at (20, 8); its sample at (22, 10) must
            // read (37, 218, 128). In the white round a missing square shows as black.
            const Color4B c = tinted ? Color4B(uint8_t(i), uint8_t(255 - i), 128, 255) : Color4B(255, 255, 255, 255);
            r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(float(i % 16 * 4), float(i / 16 * 4), 4, 4, c));
        }
        Image img = end();
        EXPECT_EQ(r->drawCallsLastFrame(), 1);
        for (int i = 0; i < 256; ++i) {
            SCOPED_TRACE(i);
            const Color4B px = at(img, i % 16 * 4 + 2, i / 16 * 4 + 2);
            if (tinted) EXPECT_RGB_NEAR(px, i, 255 - i, 128);
            else EXPECT_RGB_NEAR(px, 255, 255, 255);
        }
    }
}

TEST_F(Gles2BackendTest, WhiteQuadsShowThePictureAsItIsWithOrWithoutTheAlphaTest) {
    Texture2D* tex = quadrantTexture();
    // Checks one 16 x 16 copy of the picture with its bottom-left corner at (x, y), sampling near
    // the corners, away from the seams between the 8-unit texels. The half-transparent white reads
    // 128 over black, or 0 if the alpha test dropped it.
    auto quadrants = [&](const Image& img, int x, int y, bool halfShown) {
        EXPECT_RGB_NEAR(at(img, x + 1, y + 14), 255, 0, 0);
        EXPECT_RGB_NEAR(at(img, x + 14, y + 14), 0, 255, 0);
        EXPECT_RGB_NEAR(at(img, x + 1, y + 1), 0, 0, 255);
        if (halfShown) EXPECT_RGB_NEAR(at(img, x + 14, y + 1), 128, 128, 128);
        else EXPECT_RGB_NEAR(at(img, x + 14, y + 1), 0, 0, 0);
    };
    // all white: drawn without vertex colour
    begin();
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 16, 16));
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(32, 32, 16, 16));
    Image img = end();
    EXPECT_EQ(r->drawCallsLastFrame(), 1);
    quadrants(img, 0, 0, true);
    quadrants(img, 32, 32, true);
    // one tinted quad in the batch: each keeps its own colour
    begin();
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 16, 16));
    // Black with full alpha turns the picture black but keeps it opaque. The white quad before it
    // now shares a batch that needs vertex colours and must still come out unchanged.
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(32, 32, 16, 16, {0, 0, 0, 255}));
    img = end();
    EXPECT_EQ(r->drawCallsLastFrame(), 1);
    quadrants(img, 0, 0, true);
    EXPECT_RGB_NEAR(at(img, 33, 46), 0, 0, 0);
    // white under the alpha test: the half-transparent texel goes, the others stay as they are
    begin();
    // The fourth texel has alpha 128/255, about 0.5, which is below 0.6; the other three have
    // alpha 1 and pass.
    r->setStencil(StencilState(), true, 0.6f);
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 16, 16));
    img = end();
    quadrants(img, 0, 0, false);
    tex->release();
}

TEST_F(Gles2BackendTest, ChangedPictureIsUploadedAgain) {
    Image img;
    img.width = img.height = 1;
    img.rgba = {255, 0, 0, 255};
    Texture2D* tex = Texture2D::createWithImage(img, "one");
    begin();
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64));
    EXPECT_RGB_NEAR(at(end(), 5, 5), 255, 0, 0);
    tex->mutableImage().rgba = {0, 255, 0, 255};
    // Writing to the image changes only the bytes in main memory; marking the texture dirty
    // afterwards is what makes the next draw send them to the GPU.
    tex->markDirty();
    begin();
    r->addQuad(tex, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64));
    EXPECT_RGB_NEAR(at(end(), 5, 5), 0, 255, 0);
    // Equal versions mean that the draw has caught up with the change and no upload is pending.
    EXPECT_EQ(tex->uploadedVersion, tex->version());
    tex->release();
}

TEST_F(Gles2BackendTest, CustomProgramGetsItsUniformsAndTheProjection) {
    const char* vsh =
        "attribute vec4 a_position; uniform mat4 u_MVPMatrix;\n"
        "void main() { gl_Position = u_MVPMatrix * a_position; }\n";
    const char* fsh = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }\n";  // no precision line
    GLProgram* p = GLProgram::createWithSources(vsh, fsh);
    p->retain();
    // GLSL ES gives fragment shaders no default float precision, so this source links there only
    // because a precision is supplied for it.
    ASSERT_TRUE(p->linked());
    EXPECT_GE(p->getUniformLocation("u_tint"), 0);
    EXPECT_EQ(p->getUniformLocation("u_nothing"), -1);
    p->setUniform4f("u_tint", 0, 1, 1, 1);
    begin();
    // The quad is left white and the test sets no matrix itself: cyan must come from u_tint, and
    // the right place from the projection the renderer supplies.
    r->addQuad(nullptr, p, BlendFunc::ALPHA_PREMULTIPLIED, rect(32, 0, 32, 32));
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 32, 32, 32, {255, 0, 0, 255}));
    Image img = end();
    EXPECT_RGB_NEAR(at(img, 48, 16), 0, 255, 255);
    EXPECT_RGB_NEAR(at(img, 16, 48), 255, 0, 0);  // default program back after the custom one
    EXPECT_RGB_NEAR(at(img, 16, 16), 0, 0, 0);
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
    p->release();
}

// Left half from unit 0, right half from unit 1.
TEST_F(Gles2BackendTest, EachUnitShowsItsOwnTextureWhenOneIsNewOrChanged) {
    const char* vsh =
        "attribute vec4 a_position; attribute vec2 a_texCoord; uniform mat4 u_MVPMatrix;\n"
        "varying vec2 v_uv;\n"
        "void main() { gl_Position = u_MVPMatrix * a_position; v_uv = a_texCoord; }\n";
    const char* fsh =
        "varying vec2 v_uv; uniform sampler2D u_texture; uniform sampler2D u_texture2;\n"
        "void main() { gl_FragColor = v_uv.x < 0.5 ? texture2D(u_texture, v_uv) : texture2D(u_texture2, v_uv); }\n";
    GLProgram* p = GLProgram::createWithSources(vsh, fsh);
    p->setUniform1i("u_texture", 0);
    p->setUniform1i("u_texture2", 1);
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        Image img;
        img.width = img.height = 1;
        img.rgba = {r, g, b, 255};
        return Texture2D::createWithImage(img, "solid");
    };
    Texture2D* red = solid(255, 0, 0);
    Texture2D* green = solid(0, 255, 0);
    const Quad q = rect(0, 0, 64, 64);
    // Strip order: the triangles are bl, br, tl and br, tl, tr, which together fill the square.
    const V2F_C4B_T2F strip[4] = {q.bl, q.br, q.tl, q.tr};
    DrawCommand c;
    c.primitive = Primitive::TriangleStrip;
    const uint8_t st = c.addStream({strip, sizeof(strip), nullptr});
    c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, st, sizeof(V2F_C4B_T2F), 0});
    // Both attributes read the same stream and step by the size of the vertex struct; the texture
    // coordinates start 12 bytes into it.
    c.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, AttribType::Float, false, st, sizeof(V2F_C4B_T2F), 12});
    c.count = 4;
    c.program = p;
    c.textures[0] = red;
    c.textures[1] = green;
    c.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    struct Case {
        const char* name;
        std::function<void()> before;
        Color4B right;
    };
    // The cases build on each other: the third expects the blue that the second put into the
    // texture. Uploading in GL means binding the texture, which can displace what a unit holds, so
    // the left half must stay red whichever texture goes up.
    const Case cases[] = {
        {"both new to the GPU", [] {}, {0, 255, 0, 255}},
        {"unit 1 changed", [&] { green->mutableImage().rgba = {0, 0, 255, 255}; green->markDirty(); }, {0, 0, 255, 255}},
        {"unchanged", [] {}, {0, 0, 255, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.before();
        begin();
        r->addCommand(c);
        Image img = end();
        EXPECT_RGB_NEAR(at(img, 10, 30), 255, 0, 0);
        EXPECT_RGB_NEAR(at(img, 54, 30), k.right.r, k.right.g, k.right.b);
    }
    red->release();
    green->release();
}

TEST_F(Gles2BackendTest, BrokenShaderIsLoggedAndNotLinked) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    GLProgram* p = GLProgram::createWithSources("void main() { gl_Position = nope; }", "void main() {}");
    // The sink refers to the local list, so it is taken away before the checks, where a failed
    // ASSERT would leave the test early.
    setLogSink(nullptr);
    EXPECT_FALSE(p->linked());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("compile error"), std::string::npos);
    // A batch with it still draws, through the default program.
    begin();
    r->addQuad(nullptr, p, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {0, 0, 255, 255}));
    EXPECT_RGB_NEAR(at(end(), 5, 5), 0, 0, 255);
}

namespace {

// A sprite that sets its own tint on a program it shares with others, as effect nodes do.
class TintedSprite : public Sprite {
public:
    static TintedSprite* make(GLProgram* p, float r, float g, float b) {
        auto* s = new TintedSprite();
        s->initWithTexture(nullptr, Rect());
        s->setContentSize(Size(32, 64));
        s->setAnchorPoint(Vec2(0, 0));
        s->setGLProgram(p);
        s->tint_[0] = r;
        s->tint_[1] = g;
        s->tint_[2] = b;
        // Handed to the autorelease pool, so callers do not release the result.
        s->autorelease();
        return s;
    }
    void draw(Renderer* renderer, const AffineTransform& t) override {
        // The tint is written to the shared program right before the quad is queued, so the
        // renderer has to take the values at that moment; the next node overwrites them before the
        // frame ends.
        getGLProgram()->setUniform4f("u_tint", tint_[0], tint_[1], tint_[2], 1);
        Sprite::draw(renderer, t);
    }

private:
    float tint_[3] = {};
};

const char* kTintVsh =
    "attribute vec4 a_position; uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; }\n";
const char* kTintFsh = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }\n";

}  // namespace

TEST_F(Gles2BackendTest, TwoNodesSharingAProgramAreEachDrawnWithTheirOwnUniforms) {
    GLProgram* p = GLProgram::createWithSources(kTintVsh, kTintFsh);
    Node* root = Node::create();
    TintedSprite* left = TintedSprite::make(p, 1, 0, 0);
    TintedSprite* right = TintedSprite::make(p, 0, 0, 1);
    right->setPosition(Vec2(32, 0));
    root->addChild(left);
    root->addChild(right);
    begin();
    root->visit(r, AffineTransform::IDENTITY);
    Image img = end();
    EXPECT_RGB_NEAR(at(img, 10, 30), 255, 0, 0);  // not the value the second node set last
    EXPECT_RGB_NEAR(at(img, 50, 30), 0, 0, 255);
    // Program, texture and blend function are the same for both, so only the differing uniform
    // values split the batch.
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
}

TEST_F(Gles2BackendTest, AMeshFromBuffersDrawsInItsPlaceBetweenQuads) {
    // A green square of two triangles from three separate attribute buffers, moved by its transform.
    const float pos[] = {0, 0, 16, 0, 16, 16, 0, 16};
    const float tex[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float col[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // Both triangles use the diagonal from corner 0 to corner 2, so four vertices are enough for
    // six indices.
    const uint16_t idx[] = {0, 1, 2, 0, 2, 3};
    GpuBuffer* bp = GpuBuffer::create(GpuBuffer::Kind::Vertex);
    GpuBuffer* bt = GpuBuffer::create(GpuBuffer::Kind::Vertex);
    GpuBuffer* bc = GpuBuffer::create(GpuBuffer::Kind::Vertex);
    GpuBuffer* bi = GpuBuffer::create(GpuBuffer::Kind::Index);
    bp->setData(pos, sizeof(pos), GpuBuffer::Usage::Static);
    bt->setData(tex, sizeof(tex), GpuBuffer::Usage::Static);
    bc->setData(col, sizeof(col), GpuBuffer::Usage::Static);
    bi->setData(idx, sizeof(idx), GpuBuffer::Usage::Static);
    DrawCommand mesh;
    // Every attribute has a buffer to itself, and a stride of 0 means its values lie tightly
    // packed, as in GL.
    mesh.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, mesh.addStream({nullptr, 0, bp}), 0, 0});
    mesh.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, AttribType::Float, false, mesh.addStream({nullptr, 0, bt}), 0, 0});
    mesh.addAttrib({uint8_t(GLProgram::kAttribColor), 4, AttribType::Float, false, mesh.addStream({nullptr, 0, bc}), 0, 0});
    mesh.indices = DrawCommand::Indices::Buffer;
    mesh.indexBuffer = bi;
    // Counts indices, not vertices.
    mesh.count = 6;
    // Moves the square to x and y 24..40, so the later blue quad, which starts at 32, covers only
    // its upper right part.
    mesh.transform.tx = 24;
    mesh.transform.ty = 24;

    begin();
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {255, 0, 0, 255}));
    r->addCommand(mesh);  // over the red
    r->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, rect(32, 32, 32, 32, {0, 0, 255, 255}));  // over the mesh
    Image img = end();
    EXPECT_RGB_NEAR(at(img, 26, 26), 0, 255, 0);
    EXPECT_RGB_NEAR(at(img, 36, 36), 0, 0, 255);
    EXPECT_RGB_NEAR(at(img, 20, 20), 255, 0, 0);
    // The quads on either side of the mesh could share a batch by their state, but merging them
    // would put one on the wrong side of it.
    EXPECT_EQ(r->drawCallsLastFrame(), 3);

    // New data goes up on the next draw.
    const float blue[] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    // The command refers to the buffer, not to its contents, so the same mesh can be queued again
    // and picks up the new colours. Only the colours change; positions and indices stay as
    // uploaded.
    bc->setData(blue, sizeof(blue), GpuBuffer::Usage::Dynamic);
    begin();
    r->addCommand(mesh);
    EXPECT_RGB_NEAR(at(end(), 26, 26), 0, 0, 255);
}
