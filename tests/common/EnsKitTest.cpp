/*
 * Checks the ens helpers from plain functions up to drawing. Number formatting, geometry and
 * random draws are compared with values worked out by hand. The vertex and index buffers are then
 * tested twice: on a recording backend, which shows the draws that were issued, and through the GL
 * fixture, which reads pixels back. The log sink and the renderer backend are shared by the whole
 * process, so a test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ensFunc.h"
#include "common/ensGLProgramWithUnifos.h"
#include "common/ensMath.h"
#include "common/ensSimpleClasses.h"
#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/GlFixture.h"

using namespace ens;
using engine::Vec2;

TEST(EnsText, ValuesAreWrittenWithTheirFractionDigitsCutNotRounded) {
    struct Case {
        float x;
        int digits;
        const char* want;
    };
    // The finite values are exact in a float, so the digits come from the formatter alone. 1.0625
    // cut at three digits is 1.062, where rounding half up would give 1.063. A whole value drops
    // its fraction (2 stays "2"), while 2.25 is padded to "2.250".
    for (const Case& c : {Case{2.0f, 3, "2"}, Case{-1.5f, 1, "-1.5"}, Case{2.25f, 3, "2.250"}, Case{1.0625f, 3, "1.062"},
                          Case{-0.25f, 2, "-0.25"},
                          // past an int: whole values and many fraction digits
                          Case{3e9f, 2, "3000000000"}, Case{-4294967296.0f, 1, "-4294967296"}, Case{0.5f, 12, "0.500000000000"},
                          Case{1.5f, 20, "1.50000000000000000000"}, Case{INFINITY, 2, "inf"}}) {
        EXPECT_EQ(valueToStr(c.x, c.digits), c.want) << c.x << " with " << c.digits;
    }
    EXPECT_EQ(numberToStr(-42), "-42");
}

TEST(EnsMath, PowersAnglesAndIntersections) {
    EXPECT_EQ(nPow(2, 10), 1024.0f);
    EXPECT_EQ(nPow(0, 3), 0.0f);
    EXPECT_EQ(nPow(5, 0), 1.0f);
    EXPECT_EQ(nPow(3, 5), 243.0f);
    EXPECT_EQ(nPow(-2, 3), -8.0f);
    EXPECT_FLOAT_EQ(nPow(1.5f, 2), 2.25f);

    // The cosine comes first, then the sine. A sine of zero lands at the far end of the circle, so
    // (1, 0) gives 360, while a cosine clamped to 1 with a positive sine gives 0.
    EXPECT_FLOAT_EQ(calculateAngleFromCosAndSin(0, -1), 270);
    EXPECT_FLOAT_EQ(calculateAngleFromCosAndSin(1.5f, 1), 0);  // cosine clamped
    EXPECT_FLOAT_EQ(calculateAngleFromCosAndSin(1, 0), 360);
    EXPECT_FLOAT_EQ(calculateAngleFromCosAndSin(0, 1), 90);
    // The cosine comes back in x and the sine in y. From (1, 0) to (0, -2) is a quarter turn
    // clockwise, so 0 and -1; the length 2 divides out.
    const Vec2 cs = calculateCosASinAOfVec1ToVec2(Vec2(1, 0), Vec2(0, -2));
    EXPECT_NEAR(cs.x, 0, 1e-6);
    EXPECT_NEAR(cs.y, -1, 1e-6);

    // Each line is a point and a direction, not two points: (1, 1) and (2, 2) are parallel
    // directions, and the answer is then infinity in both coordinates. Below, (0, 0) along (1, 1)
    // meets (0, 2) along (1, -1) at (1, 1).
    const Vec2 parallel = getIntersectPointOfTwoLine(Vec2(0, 0), Vec2(1, 1), Vec2(0, 2), Vec2(2, 2));
    EXPECT_TRUE(std::isinf(parallel.x) && parallel.x > 0);
    EXPECT_TRUE(std::isinf(parallel.y) && parallel.y > 0);
    const Vec2 cross = getIntersectPointOfTwoLine(Vec2(0, 0), Vec2(1, 1), Vec2(0, 2), Vec2(1, -1));
    EXPECT_NEAR(cross.x, 1, 1e-5);
    EXPECT_NEAR(cross.y, 1, 1e-5);

    EXPECT_FLOAT_EQ(PNDisPointToLine(Vec2(0, 3), Vec2(-1, 0), Vec2(5, 0)), 3);  // left of the direction
    EXPECT_FLOAT_EQ(calculateTriangleArea(Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)), 6);
    EXPECT_NEAR(calculateIncircleR2(Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)), 1, 1e-5);  // 3-4-5: radius 1
    // An inset of 5 is more than the inradius of 1, so one point is left. With both legs on the
    // axes the centre lies one radius from each, at (1, 1).
    const std::vector<Vec2> smaller = makeTriangleSmaller(Vec2(0, 0), Vec2(4, 0), Vec2(0, 3), 5);
    ASSERT_EQ(smaller.size(), 1u);  // past the incircle: its centre
    EXPECT_NEAR(smaller[0].x, 1, 1e-4);
    EXPECT_NEAR(smaller[0].y, 1, 1e-4);
    // For radius 1 and distance 2 the tangent points lie at x = 1/2 and y = plus or minus sqrt(1 -
    // 1/4). Which of the two comes first is left open, hence the fabs.
    const std::vector<Vec2> t = calculateTangentPointsOfPointToCircle(Vec2(0, 0), 1, Vec2(2, 0));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].x, 0.5f, 1e-5);
    EXPECT_NEAR(std::fabs(t[0].y), std::sqrt(3.0f) / 2, 1e-5);
    EXPECT_NEAR(t[0].y, -t[1].y, 1e-5);
    EXPECT_TRUE(calculateTangentPointsOfPointToCircle(Vec2(0, 0), 2, Vec2(1, 0)).empty());
}

TEST(EnsMath, ANegativeExponentIsRefused) {
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it is taken off before that vector goes out of
    // scope.
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    const float r = nPow(2, -1);
    engine::setLogSink(nullptr);
    EXPECT_TRUE(std::isnan(r));
    EXPECT_EQ(lines, std::vector<std::string>{"nPow: negative exponent -1 refused"});
}

TEST(EnsMath, RandomUnitNeverReachesOneSoACertainProbabilityHolds) {
    // 2147483647 becomes 2^31 when rounded to a float, so a plain float division by 2^31 would
    // give exactly 1. Floats just below 2^31 are 128 apart, so the draw 40 lower rounds up the
    // same way.
    EXPECT_LT(random01Of(2147483647L), 1.0f);  // the largest draw of lrand48
    EXPECT_LT(random01Of(2147483647L - 40), 1.0f);
    EXPECT_EQ(random01Of(0), 0.0f);
    srand48(7);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(catchProbability(1.0f));
        ASSERT_FALSE(catchProbability(0.0f));
        const float v = randomInRange(2, 4);
        ASSERT_TRUE(v >= 2 && v < 4);
    }
}

namespace {

// A w x h square of four vertices, one colour.
engine::RefPtr<Cmesh> squareMesh(float w, float h, Cv4 colour) {
    auto* m = new Cmesh();
    m->vlist = {Cv2(0, 0), Cv2(w, 0), Cv2(w, h), Cv2(0, h)};
    m->texCoordList = {Cv2(0, 1), Cv2(1, 1), Cv2(1, 0), Cv2(0, 0)};
    m->colorList.assign(4, colour);
    m->IDtriList = {CIDTriangle(0, 1, 2), CIDTriangle(0, 2, 3)};
    // The RefPtr takes its own reference, so the release below drops the one from new and leaves
    // the RefPtr as sole owner.
    engine::RefPtr<Cmesh> r(m);
    m->release();
    return r;
}

}  // namespace

TEST(EnsIndexVBO, EmptySubmitsKeepTheDataAndNoTrianglesDrawNothing) {
    engine::Renderer::setBackend(nullptr);
    engine::Renderer::backend()->setRecording(true);
    engine::Renderer* r = engine::Renderer::getInstance();
    engine::RefPtr<Cmesh> mesh = squareMesh(10, 10, Cv4(1, 1, 1, 1));
    engine::RefPtr<CindexVBO> vbo(new CindexVBO());
    vbo->release();
    vbo->submitPos(mesh->vlist, CindexVBO::Usage::Static);
    vbo->submitIndex(mesh->IDtriList, CindexVBO::Usage::Static);
    // The empty submit sets the count to zero but leaves the four vertices in the buffer, so the
    // first draw below still has positions to use.
    vbo->submitPos({}, CindexVBO::Usage::Static);
    EXPECT_EQ(vbo->posFloatCount, 0);
    EXPECT_EQ(vbo->posBuffer->size(), 4 * sizeof(Cv2));  // kept
    EXPECT_EQ(vbo->indexCount, 6);

    r->beginFrame(10, 10, engine::Rect(0, 0, 10, 10));
    vbo->draw(r, engine::Primitive::Triangles, nullptr, nullptr, engine::BlendFunc(), engine::AffineTransform());
    // With no triangles left the second draw records nothing, which is why a single draw is
    // expected after two calls.
    vbo->submitIndex({}, CindexVBO::Usage::Static);
    vbo->draw(r, engine::Primitive::Triangles, nullptr, nullptr, engine::BlendFunc(), engine::AffineTransform());
    r->endFrame();
    const auto draws = engine::Renderer::backend()->recordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indexList, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    engine::Renderer::setBackend(nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

using EnsGl = GlFixture;

TEST_F(EnsGl, AMeshUploadedToItsBuffersDrawsWhereItsTransformPutsIt) {
    engine::RefPtr<Cmesh> mesh = squareMesh(20, 20, Cv4(0, 1, 0, 1));
    engine::RefPtr<CindexVBO> vbo(new CindexVBO());
    vbo->release();
    vbo->submitPos(mesh->vlist, CindexVBO::Usage::Static);
    vbo->submitTexCoord(mesh->texCoordList, CindexVBO::Usage::Static);
    vbo->submitColor(mesh->colorList, CindexVBO::Usage::Static);
    vbo->submitIndex(mesh->IDtriList, CindexVBO::Usage::Static);
    // The shift puts the 20 x 20 square over x 30 to 50 and y 10 to 30. (49, 29) is just inside
    // the far corner, (25, 15) is left of it and (35, 35) is above it.
    engine::AffineTransform t;
    t.tx = 30;
    t.ty = 10;
    begin();
    vbo->draw(r, engine::Primitive::Triangles, nullptr, nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, t);
    engine::Image img = end();
    EXPECT_RGB_NEAR(at(img, 35, 15), 0, 255, 0);
    EXPECT_RGB_NEAR(at(img, 49, 29), 0, 255, 0);
    EXPECT_RGB_NEAR(at(img, 25, 15), 0, 0, 0);
    EXPECT_RGB_NEAR(at(img, 35, 35), 0, 0, 0);
}

TEST_F(EnsGl, AUniformNameTheProgramLacksChangesNothing) {
    auto* p = new CGLProgramWithUnifos();
    p->initWithSources("attribute vec4 a_position; uniform mat4 u_MVPMatrix;\n"
                       "void main() { gl_Position = u_MVPMatrix * a_position; }\n",
                       "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }\n");
    ASSERT_TRUE(p->link());
    p->updateUniforms();
    // Three cases follow: a name the program has, a name attached though the program lacks it, and
    // a name never attached.
    p->attachUniform("u_tint");
    p->attachUniform("u_lacking");
    EXPECT_GE(p->unifoLocation("u_tint"), 0);
    EXPECT_EQ(p->unifoLocation("u_lacking"), -1);
    EXPECT_EQ(p->unifoLocation("u_never"), -1);
    const float tint[4] = {1, 1, 0, 1}, wrong[4] = {0, 0, 1, 1};
    // The right colour is yellow and the wrong one blue, so a value written to the wrong location
    // would show in the pixel read below.
    p->passUnifoValueNfv("u_tint", tint, 4);
    p->passUnifoValueNfv("u_lacking", wrong, 4);
    p->passUnifoValueNfv("u_never", wrong, 4);
    p->passUnifoValue1f("u_never", 0.0f);
    EXPECT_EQ(p->uniformValue("u_lacking"), nullptr);
    EXPECT_EQ(p->uniformValue("u_never"), nullptr);
    begin();
    r->addQuad(nullptr, p, engine::BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64));
    EXPECT_RGB_NEAR(at(end(), 10, 10), 255, 255, 0);
    p->release();
}
