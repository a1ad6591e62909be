/*
 * Tests a sprite whose picture is drawn as a grid of strips, with a resting and a displaced set of
 * texture coordinates. addRipple puts ripples in a list, update ages them and writes the displaced
 * set, and visit draws the strips from that set. Most tests read these arrays directly; one
 * compares pixels through the GL fixture, and the last inspects recorded draw commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "effects/PictureDir.h"
#include "effects/pgeRippleSprite.h"
#include "engine/director/Director.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureCache.h"

using engine::Vec2;

namespace {

pgeRippleSprite* sprite(const PictureDir& dir, int w = 320, int h = 160) {
    pgeRippleSprite* s = pgeRippleSprite::create(dir.picture(w, h, {200, 200, 200, 255}).c_str());
    EXPECT_TRUE(s);
    return s;
}

// Each comparison with NaN is false, so the negated test catches NaN as well as values outside 0
// to 1; asking p.x < 0 || p.x > 1 would let it through.
bool allFiniteInside(const pgeRippleSprite* s) {
    for (const Vec2& p : s->getRippleCoordinate())
        if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1)) return false;
    return true;
}

}  // namespace

TEST(TexturedRipple, TheGridHas16StripsOf66VerticesWithBordersMarked) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    pgeRippleSprite* s = sprite(dir);
    // 32 quads across give 33 columns, and a strip holds a bottom and a top vertex for each: 2 *
    // 33 = 66, times 16 strips is 1056. The index is strip * 66 + 2 * column, plus 1 for the top
    // vertex, and a quad of the 320 x 160 picture is 10 x 10 points.
    ASSERT_EQ(s->getBuffSize(), 1056);
    EXPECT_EQ(s->getVerticesPrStrip(), 66);
    EXPECT_EQ(s->getContentSize(), engine::Size(320, 160));
    // Vertex 67 is strip 1's first top vertex: column 0, row 2.
    EXPECT_EQ(s->getVertice()[67], Vec2(0, 20));
    EXPECT_EQ(s->getVertice()[66 + 2 * 5], Vec2(50, 10));
    EXPECT_FLOAT_EQ(s->getTextureCoordinate()[66 + 2 * 5].x, 5.0f / 32);
    EXPECT_FLOAT_EQ(s->getTextureCoordinate()[66 + 2 * 5].y, 1 - 1.0f / 16);
    int edges = 0;
    for (bool e : s->getEdgeVertice()) edges += e;
    // That is 64 + 62 = 126: the outer columns have 2 vertices in each of the 16 strips, and the
    // bottom and top rows add only their 31 inner columns because the corners are already counted.
    EXPECT_EQ(edges, 16 * 2 * 2 + 2 * 31);  // both columns of every strip, the bottom and top rows
    EXPECT_FALSE(s->setVertice(std::vector<Vec2>(10)));  // a wrong size is refused
    s->setQuadCountX(0);
    EXPECT_EQ(s->getBuffSize(), 4 * 16);  // at least one quad: the grid rebuilt
}

TEST(TexturedRipple, AReflectionIsMirroredInItsEdgeAtDoubleStrength) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    pgeRippleSprite* s = sprite(dir);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Left and bottom mirror in 0, right and top in the window's far edges, not the picture's: x =
    // 100 becomes -100 or 2 * width - 100.
    struct Case {
        RippleChildType type;
        Vec2 centre;
    } cases[] = {{RIPPLE_CHILD_LEFT, Vec2(-100, 50)},
                 {RIPPLE_CHILD_TOP, Vec2(100, 2 * win.height - 50)},
                 {RIPPLE_CHILD_RIGHT, Vec2(2 * win.width - 100, 50)},
                 {RIPPLE_CHILD_BOTTOM, Vec2(100, -50)}};
    s->addRipple(Vec2(100, 50), RIPPLE_TYPE_WATER, 1.5f);
    // The list holds smart pointers, so parent stays valid while addRippleChild appends to the
    // list.
    RippleData* parent = s->getRippleList().front().get();
    for (const Case& c : cases) {
        s->addRippleChild(parent, c.type);
        const RippleData& child = *s->getRippleList().back();
        EXPECT_EQ(child.center, c.centre) << c.type;
        EXPECT_FLOAT_EQ(child.strength, 3);
        EXPECT_FALSE(child.parent);
        EXPECT_TRUE(parent->childCreated[c.type]);
        EXPECT_FLOAT_EQ(child.centerCoordinate.x, c.centre.x / 320);
        EXPECT_FLOAT_EQ(child.centerCoordinate.y, 1 - c.centre.y / 160);
    }
    EXPECT_EQ(s->getRippleList().size(), 5u);
}

TEST(TexturedRipple, InverseMirrorsOnceAndBack) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    pgeRippleSprite* s = sprite(dir);
    const std::vector<Vec2> rest = s->getTextureCoordinate();
    // If each call mirrored, the second would undo the first.
    s->setInverse(true);
    s->setInverse(true);
    for (size_t i = 0; i < rest.size(); ++i) ASSERT_FLOAT_EQ(s->getTextureCoordinate()[i].y, 1 - rest[i].y);
    s->setInverse(false);
    for (size_t i = 0; i < rest.size(); ++i) ASSERT_FLOAT_EQ(s->getTextureCoordinate()[i].y, rest[i].y);
}

TEST(TexturedRipple, ARippleOnAVertexReachesOutwardsWithoutNaNAndDiesAtItsLifespan) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    for (RippleType type : {RIPPLE_TYPE_RUBBER, RIPPLE_TYPE_GEL, RIPPLE_TYPE_WATER}) {
        pgeRippleSprite* s = sprite(dir);
        s->update(0.1f);  // no ripple: nothing happens
        EXPECT_EQ(s->getRippleCoordinate(), s->getTextureCoordinate());
        // Strip 8, column 16, bottom vertex. With the centre exactly on a vertex the distance
        // there is 0, and dividing 0 by it would give NaN.
        const Vec2 centre = s->getVertice()[66 * 8 + 2 * 16];  // (160, 80), an inner vertex
        s->addRipple(centre, type, 1);
        // The first two updates use the reach of an age of 0: only the centre vertex is inside.
        for (int i = 0; i < 2; ++i) {
            s->update(1.0f / 60);
            EXPECT_EQ(s->getRippleCoordinate(), s->getTextureCoordinate()) << type;
        }
        int moved = 0;
        for (int f = 0; f < 30; ++f) {
            s->update(1.0f / 60);
            ASSERT_TRUE(allFiniteInside(s)) << type << " frame " << f;
        }
        for (int i = 0; i < s->getBuffSize(); ++i) {
            const Vec2 a = s->getRippleCoordinate()[size_t(i)], b = s->getTextureCoordinate()[size_t(i)];
            if (a != b) ++moved;
            if (s->getEdgeVertice()[size_t(i)]) {
                EXPECT_EQ(a, b);
            }
        }
        EXPECT_GT(moved, 0) << type;
        // 32 updates have already run; about 216 more bring the total to roughly 4.1 seconds. The
        // bound also ends the loop if a ripple never dies, and the check below then fails.
        for (int f = 0; f < 3.6 * 60 && !s->getRippleList().empty(); ++f) s->update(1.0f / 60);
        EXPECT_TRUE(s->getRippleList().empty());
    }
}

TEST(TexturedRipple, AMissingTextureGivesNoSprite) {
    engine::Renderer::setBackend(nullptr);
    // A bare nullptr would fit both the texture and the path overload, so the casts choose one.
    EXPECT_EQ(pgeRippleSprite::create(static_cast<engine::Texture2D*>(nullptr)), nullptr);
    EXPECT_EQ(pgeRippleSprite::create(static_cast<const char*>(nullptr)), nullptr);
}

using TexturedRippleGl = GlFixture;

TEST_F(TexturedRippleGl, ThePictureIsDrawnWithTheSpriteBlendWhateverCameBefore) {
    PictureDir dir;
    // Half-transparent white: premultiplied (128, 128, 128, 128) over blue gives (128, 128, 255 * 0.5 + 128).
    pgeRippleSprite* s = pgeRippleSprite::create(dir.picture(32, 16, {255, 255, 255, 128}).c_str());
    ASSERT_TRUE(s);
    // Anchored at its corner, the 32 x 16 picture covers x 16 to 48 and y 16 to 32, so of the
    // three samples only (30, 24) is inside.
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(16, 16));
    begin();
    r->addQuad(nullptr, nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {0, 0, 255, 255}));
    r->addQuad(nullptr, nullptr, engine::BlendFunc::ADDITIVE, rect(60, 60, 2, 2, {255, 0, 0, 255}));
    s->visit(r, engine::AffineTransform::IDENTITY);
    engine::Image img = end();
    EXPECT_RGB_NEAR(at(img, 30, 24), 128, 128, 255);
    EXPECT_RGB_NEAR(at(img, 8, 8), 0, 0, 255);
    EXPECT_RGB_NEAR(at(img, 50, 24), 0, 0, 255);  // past the picture's right edge
}

// Each frame's 16 strip draws read one set of buffers: the texture coordinates go up once a
// frame, the positions only when the grid changes.
TEST(TexturedRipple, AFrameSendsTheCoordinatesOnceForAllItsStrips) {
    engine::Renderer::setBackend(nullptr);
    engine::Renderer::backend()->setRecording(true);
    PictureDir dir;
    pgeRippleSprite* s = sprite(dir);
    ASSERT_TRUE(s);
    s->retain();
    s->addRipple(Vec2(160, 80), RippleType(1), 1);
    engine::Renderer* r = engine::Renderer::getInstance();
    struct Frame {
        std::vector<engine::DrawRecord> draws;
        unsigned positions = 0, coordinates = 0;
    };
    auto frame = [&]() {
        for (int i = 0; i < 20; ++i) s->update(1.0f / 60);
        r->beginFrame(1024, 768, engine::Rect(0, 0, 1024, 768));
        s->visit(r, engine::AffineTransform::IDENTITY);
        r->endFrame();
        Frame f;
        f.draws = engine::Renderer::backend()->recordedDraws();
        if (!f.draws.empty()) {
            // The recorded command only points to the buffer, whose version a later frame can
            // raise, so the numbers are copied now.
            f.positions = f.draws[0].command.streams[0].buffer->version();
            f.coordinates = f.draws[0].command.streams[1].buffer->version();
        }
        return f;
    };
    const Frame first = frame(), second = frame();
    ASSERT_EQ(first.draws.size(), 16u);
    ASSERT_EQ(second.draws.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        const engine::DrawCommand& c = second.draws[i].command;
        EXPECT_EQ(c.first, i * 66);
        EXPECT_EQ(c.count, 66u);
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_NE(c.streams[k].buffer, nullptr);
            EXPECT_EQ(c.streams[k].buffer, second.draws[0].command.streams[k].buffer);
        }
    }
    // Twenty updates ran before this frame, yet the version rose by one: the upload belongs to the
    // draw and not to update.
    EXPECT_EQ(second.coordinates, first.coordinates + 1);
    EXPECT_EQ(second.positions, first.positions);
    // what the strips read is this frame's displaced grid
    const std::vector<uint8_t>& sent = second.draws[0].streams[1];
    const std::vector<Vec2>& moved = s->getRippleCoordinate();
    ASSERT_EQ(sent.size(), moved.size() * sizeof(Vec2));
    EXPECT_EQ(std::memcmp(sent.data(), moved.data(), sent.size()), 0);
    // Without a real displacement the comparison above would also pass if the resting coordinates
    // were sent.
    EXPECT_NE(s->getRippleCoordinate(), s->getTextureCoordinate());
    engine::Renderer::backend()->setRecording(false);
    s->release();
}
