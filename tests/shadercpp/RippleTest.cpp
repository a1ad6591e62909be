/*
 * Checks the two-dimensional ripple at two levels. The wave tests build a grid of heights and a
 * mesh without any sprite, write or press heights into the current buffer, step it, and compare
 * heights and texture coordinates with values worked out by hand. The sprite tests go through
 * init, touch, update and visit, and watch buffer versions, recorded draws or pixels. Throughout,
 * the vertices stay where they are: a step mixes the current and previous heights, swaps the two
 * buffers and shifts only texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/PictureDir.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "shadercpp/ensRippleNode.h"
#include "shadercpp/ensRippleWave.h"

using ens::CrippleSprite;
using ens::Cv2;
using ens::ripple::CrippleWave;
using engine::Vec2;

namespace {

// Asks for the current buffer on each call, so it still reads the newest heights after a step has
// swapped the buffers.
float h(const CrippleWave& w, int i, int j) { return w.current()->m_rows[size_t(i)][size_t(j)]; }

}  // namespace

TEST(RippleWave, APictureOf100By60AtCell8MakesTheGridItsSizeCalls) {
    CrippleWave w;
    ASSERT_TRUE(w.build(100, 60, 8));
    // The cell count is the whole part of size / cell plus one: 60 / 8 gives 7 + 1 = 8 rows and
    // 100 / 8 gives 12 + 1 = 13 columns. The grid therefore reaches past the picture.
    EXPECT_EQ(w.rows(), 8);
    EXPECT_EQ(w.cols(), 13);
    const ens::Cmesh* m = w.mesh();
    // One vertex more than cells each way: 9 x 14 = 126. Two triangles a cell: 8 x 13 x 2 = 208.
    EXPECT_EQ(m->vlist.size(), 126u);
    EXPECT_EQ(m->texCoordList.size(), 126u);
    EXPECT_EQ(m->colorList.size(), 126u);
    EXPECT_EQ(m->IDtriList.size(), 208u);
    EXPECT_EQ(m->IDtriList.size() * 3, 624u);
    // Vertex (1, 2): row 1 from the top, column 2.
    const Cv2 v = m->vlist[1 * 14 + 2], t = m->texCoordList[1 * 14 + 2];
    // x = 2 x 8 and y = 60 - 8, since rows count down from the top while y grows upward.
    EXPECT_FLOAT_EQ(v.x(), 16);
    EXPECT_FLOAT_EQ(v.y(), 52);
    EXPECT_FLOAT_EQ(t.x(), 0.16f);
    EXPECT_FLOAT_EQ(t.y(), 1 - 52.0f / 60);
    // Cell (0, 0)'s two triangles, in order; the last index reaches the last vertex.
    const ens::CIDTriangle& a = m->IDtriList[0];
    const ens::CIDTriangle& b = m->IDtriList[1];
    // With 14 vertices a row, 14 is the vertex below vertex 0 and 15 the one below and to the
    // right.
    EXPECT_EQ(std::vector<int>({a.getvIDByIndex(0), a.getvIDByIndex(1), a.getvIDByIndex(2)}), std::vector<int>({0, 14, 15}));
    EXPECT_EQ(std::vector<int>({b.getvIDByIndex(0), b.getvIDByIndex(1), b.getvIDByIndex(2)}), std::vector<int>({0, 15, 1}));
    EXPECT_EQ(m->IDtriList.back().getvIDByIndex(1), 125);
    // Both height buffers hold one value per vertex, not per cell.
    EXPECT_EQ(w.current()->m_rows.size(), 9u);
    EXPECT_EQ(w.previous()->m_rows[0].size(), 14u);
}

TEST(RippleWave, AGridPastWhatSixteenBitIndicesReachIsRefused) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    CrippleWave ok, big, bad;
    EXPECT_TRUE(ok.build(2032, 2032, 8));  // 255 x 255 cells: 65,536 vertices exactly
    EXPECT_EQ(ok.mesh()->IDtriList.back().getvIDByIndex(1), 65535);
    // 2040 / 8 = 255 exactly, which still gives 256 cells and so 257 vertices a side.
    EXPECT_FALSE(big.build(2040, 2040, 8));  // 257 x 257
    EXPECT_FALSE(bad.build(100, 60, 0));
    engine::setLogSink(nullptr);
    EXPECT_FALSE(big.built());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CrippleSprite: a grid of 257 x 257 vertices is more than 65536, not drawn");
}

TEST(RippleWave, StepsComeAtMostOncePerFrameAndAtMost45ASecond) {
    struct Case {
        std::vector<float> frames;
        std::vector<bool> stepped;
    };
    // A step is due once 1/45 s, about 0.0222, has gathered: 0.015 is too little, 0.030 is enough,
    // and the third frame starts again from zero.
    for (const Case& c : {Case{{0.05f}, {true}}, Case{{0.015f, 0.015f}, {false, true}},
                          Case{{0.015f, 0.015f, 0.015f}, {false, true, false}}}) {
        CrippleWave w;
        ASSERT_TRUE(w.build(40, 40, 8));
        for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(w.advance(c.frames[i]), c.stepped[i]) << i;
        if (c.stepped.back()) {
            EXPECT_EQ(w.timeAcc(), 0.0f);  // the rest is dropped
        }
    }
    CrippleWave w;
    ASSERT_TRUE(w.build(40, 40, 8));
    int steps = 0;
    // Two frames of 1/60 s make 0.033 s, so every second frame steps. The true or false result
    // adds up as 1 or 0.
    for (int i = 0; i < 60; ++i) steps += w.advance(1.0f / 60);
    EXPECT_EQ(steps, 30);
    steps = 0;
    // 0.1 s would hold four intervals of 1/45 s, but a late frame is never caught up on.
    for (int i = 0; i < 100; ++i) steps += w.advance(0.1f);  // slow frames: one step each
    EXPECT_EQ(steps, 100);
}

TEST(RippleWave, OneStepMixesTheFourNeighboursAndMovesTheTextureAcross) {
    CrippleWave w;
    ASSERT_TRUE(w.build(40, 40, 8));  // 6 x 6 cells, 7 x 7 vertices
    auto& cur = w.current()->m_rows;
    auto& prev = w.previous()->m_rows;
    cur[2][3] = 1;   // above (3, 3)
    cur[4][3] = 2;   // below
    cur[3][2] = 4;   // left
    cur[3][4] = 8;   // right
    prev[3][3] = 3;  // two steps back
    // A copy taken before the step; the shifts below are measured from it.
    const std::vector<Cv2> base = w.baseTexCoords();
    // Height (3, 3) becomes 0.4375 x (15 - 6) = 3.9375: the neighbours' sum less twice the older
    // height.
    w.updateOnce();
    // The buffers swapped: the new heights are current.
    EXPECT_FLOAT_EQ(h(w, 3, 3), 0.4375f * (1 + 2 + 4 + 8 - 2 * 3));
    // Only two neighbours of (2, 2) are set: the 1 on its right and the 4 below it.
    EXPECT_FLOAT_EQ(h(w, 2, 2), 0.4375f * (1 + 4));
    EXPECT_FLOAT_EQ(h(w, 0, 3), 0);  // the border never moves
    const size_t n = 3 * 7 + 3;
    const float t = 0.0009541985f;
    EXPECT_FLOAT_EQ(w.mesh()->texCoordList[n].x(), base[n].x() + (1 - 2) * t);  // up - down moves across
    EXPECT_FLOAT_EQ(w.mesh()->texCoordList[n].y(), base[n].y() + (4 - 8) * t);  // left - right moves down
}

TEST(RippleWave, ADentPressesACosineBowlInsideItsRadiusOnly) {
    CrippleWave w;
    ASSERT_TRUE(w.build(80, 80, 8));  // vertex (i, j) at x = 8j, 80 - 8i from the top
    w.press(40, 40, 100, 20);         // centre at vertex (5, 5)
    // The full depth lands at the centre, and a dent is negative.
    EXPECT_FLOAT_EQ(h(w, 5, 5), -100);
    const float d = 8;  // one cell away
    // cos(72 degrees) is about 0.309, which leaves 0.655 of the depth, about -65.5.
    EXPECT_NEAR(h(w, 5, 6), -100 * (std::cos(d * M_PI / 20) * 0.5 + 0.5), 1e-4);
    EXPECT_NEAR(h(w, 6, 6), -100 * (std::cos(std::sqrt(128.0) * M_PI / 20) * 0.5 + 0.5), 1e-4);
    EXPECT_EQ(h(w, 5, 8), 0);  // 24 away: outside
    // A press writes the current buffer only.
    EXPECT_EQ(w.previous()->m_rows[5][5], 0);

    // Dents on the border only, or smaller than the distance to every vertex, change nothing.
    CrippleWave edge;
    ASSERT_TRUE(edge.build(80, 80, 8));
    // This centre is the corner vertex, and radius 7 falls short of the next vertex 8 away.
    edge.press(0, 80, 100, 7);
    // The nearest vertices are sqrt(32), about 5.7, away.
    edge.press(44, 44, 100, 2);
    edge.press(1e30f, -1e30f, 100, 50);
    for (const auto& row : edge.current()->m_rows)
        for (float v : row) ASSERT_EQ(v, 0);
}

TEST(RippleWave, WithoutADentTheSurfaceStaysStillAndADentSpreadsAndDiesDown) {
    CrippleWave still;
    ASSERT_TRUE(still.build(64, 64, 8));
    for (int i = 0; i < 20; ++i) still.updateOnce();
    for (size_t n = 0; n < still.baseTexCoords().size(); ++n) {
        ASSERT_EQ(still.mesh()->texCoordList[n].x(), still.baseTexCoords()[n].x());
        ASSERT_EQ(still.mesh()->texCoordList[n].y(), still.baseTexCoords()[n].y());
    }
    CrippleWave w;
    ASSERT_TRUE(w.build(160, 160, 8));
    w.press(80, 80, 512, 16);
    // Squares, so that crests and troughs don't cancel out.
    auto energy = [&] {
        double e = 0;
        for (const auto& row : w.current()->m_rows)
            for (float v : row) e += double(v) * v;
        return e;
    };
    const double start = energy();
    for (int i = 0; i < 5; ++i) w.updateOnce();
    // The dent starts out one cell wide around vertex (10, 10), and each step carries it one
    // vertex further: 1 + 5 = 6.
    EXPECT_NE(h(w, 10, 16), 0);  // reached six cells out
    for (int i = 0; i < 400; ++i) w.updateOnce();
    EXPECT_LT(energy(), start * 1e-3);
}

TEST(RippleSprite, TouchesArriveInTheParentsSpaceAndAStepReuploadsOnlyTextureCoordinates) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    auto* s = new CrippleSprite();
    s->autorelease();
    ASSERT_TRUE(s->init(dir.picture(100, 60, {255, 255, 255, 255}), 8));
    s->setAnchorPoint(Vec2(0.5f, 0));
    s->setPosition(Vec2(500, 300));  // the picture's bottom-left at (450, 300)
    // Radius 4 is under the cell size, so just this vertex takes the full depth.
    s->doTouch(Vec2(450 + 16, 300 + 60 - 24), 10, 4);  // vertex (3, 2)
    EXPECT_FLOAT_EQ(h(s->wave(), 3, 2), -10);
    ens::CindexVBO* vbo = s->indexVBO();
    const unsigned posVersion = vbo->posBuffer->version(), texVersion = vbo->texCoordBuffer->version();
    s->update(0.01f);
    EXPECT_EQ(vbo->texCoordBuffer->version(), texVersion);  // no step yet
    // 0.01 + 0.02 passes 1/45 s, so this update steps.
    s->update(0.02f);
    EXPECT_NE(vbo->texCoordBuffer->version(), texVersion);
    EXPECT_EQ(vbo->texCoordBuffer->usage(), engine::GpuBuffer::Usage::Dynamic);
    EXPECT_EQ(vbo->posBuffer->version(), posVersion);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(RippleSprite, ATooLargePictureIsRefusedAndDrawsNothing) {
    engine::Renderer::setBackend(nullptr);
    // Recording lets the test see whether the refused sprite sends anything to the backend.
    engine::Renderer::backend()->setRecording(true);
    engine::setLogSink([](const std::string&) {});
    PictureDir dir;
    auto* s = new CrippleSprite();
    s->autorelease();
    // 2102 x 42 = 88,284 vertices, past the limit of 65,536.
    EXPECT_FALSE(s->init(dir.picture(2100, 40, {255, 255, 255, 255}), 1));  // 2102 x 42 vertices
    engine::setLogSink(nullptr);
    engine::Renderer* r = engine::Renderer::getInstance();
    r->beginFrame(10, 10, engine::Rect(0, 0, 10, 10));
    s->visit(r, engine::AffineTransform::IDENTITY);
    s->doTouch(Vec2(5, 5), 10, 4);
    s->update(1);
    r->endFrame();
    EXPECT_TRUE(engine::Renderer::backend()->record().empty());
    engine::Renderer::setBackend(nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

using RippleSpriteGl = GlFixture;

TEST_F(RippleSpriteGl, TheMeshShowsThePictureClippedToItsRectangle) {
    PictureDir dir;
    auto* s = new CrippleSprite();
    s->autorelease();
    // 20 x 12 at cells of 8: the grid reaches 24 x 16, where the texture's edge would smear.
    ASSERT_TRUE(s->init(dir.picture(20, 12, {255, 0, 0, 255}), 8));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(10, 10));
    s->setDrawDebug(false);
    begin();
    s->visit(r, engine::AffineTransform::IDENTITY);
    // Drawn after the sprite and outside its rectangle, so it would vanish if the clipping were
    // left on.
    r->addQuad(nullptr, nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, rect(40, 40, 4, 4, {0, 0, 255, 255}));
    engine::Image img = end();
    EXPECT_RGB_NEAR(at(img, 11, 11), 255, 0, 0);
    EXPECT_RGB_NEAR(at(img, 29, 21), 255, 0, 0);
    // The picture ends at x 30 but the grid runs on to 34, so only the clipping keeps this pixel
    // black.
    EXPECT_RGB_NEAR(at(img, 31, 15), 0, 0, 0);  // past the right edge: clipped
    EXPECT_RGB_NEAR(at(img, 15, 23), 0, 0, 0);  // above the top
    EXPECT_RGB_NEAR(at(img, 42, 42), 0, 0, 255);  // the scissor is gone for what follows
    EXPECT_EQ(r->drawCallsLastFrame(), 2);
}
