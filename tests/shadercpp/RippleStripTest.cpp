/*
 * Checks a strip that stretches a picture under a row of points along its top edge and lets those
 * points move like a water surface. The plain tests set the spacing, run init, and then read the
 * points, the mesh and the index buffer directly. A press changes only the points; the mesh
 * follows at the next step, so the tests look at both sides of that step. The last test draws a
 * pressed strip and reads pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/PictureDir.h"
#include "engine/base/log.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "shadercpp/ensRipple_horizontalNode.h"

using ens::Cripple_horizontalNode;
using engine::Vec2;

namespace {

// The spacing has to be set before init, which lays out the points from it. The strip is
// autoreleased, so the tests don't delete it.
Cripple_horizontalNode* strip(const std::string& path, float spacing) {
    auto* s = new Cripple_horizontalNode();
    s->autorelease();
    s->setGridSideLen(spacing);
    EXPECT_TRUE(s->init(path));
    return s;
}

}  // namespace

TEST(RippleStrip, APicture100WideAtSpacing30HasFourSegmentsOf25) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    Cripple_horizontalNode* s = strip(dir.picture(100, 40, {255, 255, 255, 255}), 30);
    // 100 / 30 rounds up to 4 segments, and the spacing then shrinks to 100 / 4 = 25 so that they
    // fill the width exactly.
    EXPECT_FLOAT_EQ(s->getGridSideLen(), 25);
    ASSERT_EQ(s->pointList().size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(s->pointList()[size_t(k)].x, 25.0f * float(k));
        EXPECT_FLOAT_EQ(s->pointList()[size_t(k)].y, 40);
    }
    // Segments share no vertices: 4 x 4 corners, 4 x 2 triangles, 8 x 3 indices.
    ASSERT_EQ(s->mesh()->vlist.size(), 16u);
    EXPECT_EQ(s->mesh()->IDtriList.size(), 8u);
    EXPECT_EQ(s->indexVBO()->indexCount, 24);
    // Segment 1: top-left, bottom-left, bottom-right, top-right, stretched over the picture.
    const auto& v = s->mesh()->vlist;
    const auto& t = s->mesh()->texCoordList;
    // Each row is x, y, u, v. y grows upward and v downward, so the top edge at y 40 has v 0.
    const float want[4][4] = {{25, 40, 0.25f, 0}, {25, 0, 0.25f, 1}, {50, 0, 0.5f, 1}, {50, 40, 0.5f, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(4 + i)].x(), want[i][0]);
        EXPECT_FLOAT_EQ(v[size_t(4 + i)].y(), want[i][1]);
        EXPECT_FLOAT_EQ(t[size_t(4 + i)].x(), want[i][2]);
        EXPECT_FLOAT_EQ(t[size_t(4 + i)].y(), want[i][3]);
    }
    // Triangle 3 is the second one of segment 1: top-left, bottom-right, top-right.
    const ens::CIDTriangle& tri = s->mesh()->IDtriList[3];
    EXPECT_EQ(tri.getvIDByIndex(0), 4);
    EXPECT_EQ(tri.getvIDByIndex(1), 6);
    EXPECT_EQ(tri.getvIDByIndex(2), 7);
}

TEST(RippleStrip, AZeroWidthOrASpacingOfZeroOrLessIsRefusedWithALogLine) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    struct Case {
        int width;
        float spacing;
    } cases[] = {{100, 0}, {100, -5}, {100, NAN}, {100, 1e-9f}};
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    const std::string path = dir.picture(100, 40, {255, 255, 255, 255});
    for (const Case& c : cases) {
        auto* s = new Cripple_horizontalNode();
        s->autorelease();
        s->setGridSideLen(c.spacing);
        EXPECT_FALSE(s->init(path)) << c.spacing;
        EXPECT_TRUE(s->pointList().empty());
        s->pressAtX(50, 5, 10);  // refused strips ignore presses and steps
        s->updateRipple();
        EXPECT_EQ(s->indexVBO(), nullptr);
    }
    // Taken off before the first ASSERT, which may leave the test early: the sink holds a
    // reference to `lines`.
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Cripple_horizontalNode: width 100 and spacing 0 must be positive"), std::string::npos)
        << lines[0];
    // 100 / 1e-9 would ask for about 1e11 segments.
    EXPECT_NE(lines[3].find("more than 16-bit indices reach"), std::string::npos) << lines[3];
}

TEST(RippleStrip, APressLowersPointKAndTheNextStepPassesItToItsNeighbours) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    Cripple_horizontalNode* s = strip(dir.picture(100, 40, {255, 255, 255, 255}), 10);  // 11 points
    s->setPosition(Vec2(200, 100));  // anchor (0.5, 0.5): the picture spans x 150 .. 250
    const float H = 40, D = 6;
    s->pressAtX(150 + 30, D, 5);  // point 3, radius under the spacing
    auto y = [&](int k) { return s->pointList()[size_t(k)].y; };
    for (int k = 0; k < 11; ++k) EXPECT_FLOAT_EQ(y(k), k == 3 ? H - D : H) << k;
    EXPECT_FLOAT_EQ(s->mesh()->vlist[12].y(), H);  // the mesh follows at the next step
    const unsigned texVersion = s->indexVBO()->texCoordBuffer->version();
    s->update(1);
    // 0.95 x 6 = 5.7, so points 2 and 4 sink to 34.3 while point 3 returns to 40.
    for (int k = 0; k < 11; ++k) EXPECT_FLOAT_EQ(y(k), (k == 2 || k == 4) ? H - 0.95f * D : H) << k;
    // The mesh holds point 2 twice, once for the segment on either side, and both copies must move
    // or a gap would open between them.
    EXPECT_FLOAT_EQ(s->mesh()->vlist[8].y(), H - 0.95f * D);   // segment 2's top-left
    EXPECT_FLOAT_EQ(s->mesh()->vlist[7].y(), H - 0.95f * D);   // segment 1's top-right
    EXPECT_EQ(s->indexVBO()->posBuffer->usage(), engine::GpuBuffer::Usage::Dynamic);
    EXPECT_EQ(s->indexVBO()->texCoordBuffer->version(), texVersion);
}

TEST(RippleStrip, PressesAtOrPastTheEndsChangeNothingAndTheEndsNeverMove) {
    engine::Renderer::setBackend(nullptr);
    PictureDir dir;
    Cripple_horizontalNode* s = strip(dir.picture(100, 40, {255, 255, 255, 255}), 10);
    s->setAnchorPoint(Vec2(0, 0));
    // A press at 0 with radius 30 covers the points at 10 and 20, yet it is dropped whole because
    // it isn't strictly between the ends.
    for (float x : {0.0f, 100.0f, -20.0f, 130.0f}) s->pressAtX(x, 8, 30);
    for (const Vec2& p : s->pointList()) EXPECT_FLOAT_EQ(p.y, 40);
    s->pressAtX(5, 8, 30);  // reaches point 0 but moves only inner points
    EXPECT_FLOAT_EQ(s->pointList().front().y, 40);
    EXPECT_LT(s->pointList()[1].y, 40);
    // cos(150 degrees) is about -0.866, so point 3 sinks by 0.067 x 8, about 0.54.
    EXPECT_FLOAT_EQ(s->pointList()[3].y, 40 - (std::cos(25.0f / 30 * float(M_PI)) + 1) / 2 * 8);  // d = 25
    for (int i = 0; i < 50; ++i) s->updateRipple();
    EXPECT_FLOAT_EQ(s->pointList().front().y, 40);
    EXPECT_FLOAT_EQ(s->pointList().back().y, 40);
}

using RippleStripGl = GlFixture;

TEST_F(RippleStripGl, ThePictureHangsFromItsSurface) {
    PictureDir dir;
    Cripple_horizontalNode* s = strip(dir.picture(40, 30, {0, 255, 0, 255}), 10);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(10, 10));
    s->pressAtX(10 + 20, 20, 6);  // point 2 down to 10 above the bottom
    // Without this step the mesh would still be flat when drawn.
    s->update(1);                 // points 1 and 3 at 30 - 19 = 11, point 2 back at 30
    begin();
    s->visit(r, engine::AffineTransform::IDENTITY);
    engine::Image img = end();
    EXPECT_RGB_NEAR(at(img, 11, 30), 0, 255, 0);  // near the left end: almost full height
    // Pixel (40, 25) is about (30, 15) in the picture, higher than point 3's 11.
    EXPECT_RGB_NEAR(at(img, 40, 25), 0, 0, 0);    // above the dent at point 3
    EXPECT_RGB_NEAR(at(img, 40, 15), 0, 255, 0);  // below it
    EXPECT_RGB_NEAR(at(img, 30, 35), 0, 255, 0);  // point 2 is back up
    EXPECT_RGB_NEAR(at(img, 30, 45), 0, 0, 0);    // above the picture
}
