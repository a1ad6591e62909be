/*
 * Checks how a light keeps, rebuilds and draws its shadow maps. The plain tests call
 * setBackend(nullptr) and read the light's own state: a setter can mark the maps stale, drawOnce
 * makes them valid again through a visit, and areMapsValid tells which state holds. The fixture
 * tests compare pixels of a 64 x 64 frame instead. Lights and sprites belong to the shared
 * autorelease pool, which a test clears itself or through its PictureDir.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/DynamicLight.h"
#include "effects/PictureDir.h"
#include "engine/base/log.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using engine::Vec2;

namespace {

// The visit rebuilds stale maps, so a test must read areMapsValid before calling this to see what
// a setter did.
void drawOnce(DynamicLight* light) {
    engine::Renderer* r = engine::Renderer::getInstance();
    r->beginFrame(64, 64, engine::Rect(0, 0, 64, 64));
    light->visit(r, engine::AffineTransform::IDENTITY);
    r->endFrame();
}

}  // namespace

TEST(DynamicLight, TheSizeIsClampedAndSizesTheThreeMaps) {
    engine::Renderer::setBackend(nullptr);
    DynamicLight* light = DynamicLight::create();
    ASSERT_TRUE(light);
    struct Case {
        int asked, size;
    } cases[] = {{1500, 1200}, {-5, 1}, {0, 1}, {64, 64}};
    // -5 and 0 both clamp to 1, so the third case asks for the size already held. The maps are
    // still stale there because nothing in this loop draws.
    for (const Case& c : cases) {
        light->setLightSize(c.asked);
        EXPECT_EQ(light->getLightSize(), c.size) << c.asked;
        EXPECT_EQ(light->getOcclusionMap()->getTexture()->getPixelsWide(), c.size);
        EXPECT_EQ(light->getOcclusionMap()->getTexture()->getPixelsHigh(), c.size);
        EXPECT_EQ(light->getShadowMap1D()->getTexture()->getPixelsWide(), c.size);
        EXPECT_EQ(light->getShadowMap1D()->getTexture()->getPixelsHigh(), 16);
        EXPECT_FALSE(light->areMapsValid());
    }
    light->setUpScale(1.5f);
    light->setLightSize(101);  // a final square of 151.5 points: 151 pixels
    EXPECT_FLOAT_EQ(light->getFinalSize(), 151.5f);
    EXPECT_EQ(light->getFinalShadowMap()->getTexture()->getPixelsWide(), 151);
    drawOnce(light);
    EXPECT_TRUE(light->areMapsValid());
    engine::RenderTexture* map = light->getOcclusionMap();
    light->setLightSize(101);  // the same size keeps the maps
    EXPECT_TRUE(light->areMapsValid());
    EXPECT_EQ(light->getOcclusionMap(), map);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(DynamicLight, MovesRebuildTheMapsEveryUpdateFrequencyPlusOne) {
    engine::Renderer::setBackend(nullptr);
    DynamicLight* light = DynamicLight::create();
    light->setLightSize(32);
    light->setUpdateFrequency(2);
    // Without this first draw the maps would be stale from the start and move 1 would be recorded.
    drawOnce(light);
    std::vector<int> rebuilt;
    // With a frequency of 2, moves 1 and 2 keep the maps and move 3 marks them stale, then the
    // count starts again, giving 3, 6 and 9. If the repeated call counted as a move, the third one
    // would already come at move 2.
    for (int move = 1; move <= 9; ++move) {
        light->setPosition(Vec2(float(move), 0));
        light->setPosition(Vec2(float(move), 0));  // to where it is: not a move
        if (!light->areMapsValid()) rebuilt.push_back(move);
        drawOnce(light);
    }
    EXPECT_EQ(rebuilt, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(light->getPosition(), Vec2(9, 0));
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(DynamicLight, OnlyAChangedSettingOrNewCastersMarkTheMapsStale) {
    engine::Renderer::setBackend(nullptr);
    PackRoot pack;
    PictureDir dir;
    DynamicLight* light = DynamicLight::create();
    light->setLightSize(32);
    drawOnce(light);
    // Each setter given what the light holds by default keeps the maps.
    light->setSoftShadows(true);
    light->setUpScale(1);
    light->setAccuracy(1);
    light->setAdditive(true);
    light->setColor({255, 255, 255, 255});
    EXPECT_TRUE(light->areMapsValid());
    light->setAccuracy(0.5f);
    EXPECT_FALSE(light->areMapsValid());
    drawOnce(light);

    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    light->setShadowCasters(engine::Node::create());
    // The sink writes to the local vector by reference, so it is removed before the assertions: a
    // failing ASSERT_EQ leaves the test at once, and a sink left in place would outlive the
    // vector.
    engine::setLogSink(nullptr);
    EXPECT_EQ(light->getShadowCasters(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "DynamicLight: the shadow casters must be a sprite, none set");

    engine::Sprite* casters = engine::Sprite::create(dir.picture(8, 8, {0, 0, 0, 255}));
    casters->setPosition(Vec2(20, 30));
    light->setShadowCasters(casters);
    EXPECT_FALSE(light->areMapsValid());
    ASSERT_TRUE(light->getShadowCasters());
    EXPECT_NE(light->getShadowCasters(), casters);  // the light's own copy
    EXPECT_EQ(light->getShadowCasters()->getPosition(), Vec2(20, 30));
    drawOnce(light);
    EXPECT_EQ(light->getShadowCasters()->getPosition(), Vec2(20, 30));  // put back after drawing

    DynamicLight* other = DynamicLight::create();  // the programs are built once
    EXPECT_EQ(other->getShadowMapProgram(), light->getShadowMapProgram());
    EXPECT_EQ(other->getShadowRenderProgram(), light->getShadowRenderProgram());
    EXPECT_NE(light->getShadowMapProgram(), light->getShadowRenderProgram());
    engine::AutoreleasePool::getInstance()->clear();
}

using DynamicLightGl = GlFixture;

namespace {

// A light of 64 with hard shadows at the middle of the 64 x 64 frame.
DynamicLight* centredLight() {
    DynamicLight* light = DynamicLight::create();
    light->setLightSize(64);
    light->setSoftShadows(false);
    light->setPosition(Vec2(32, 32));
    return light;
}

// A 4 x 4 block right of the centre, at 6 .. 10 points out.
engine::Sprite* blockRightOfCentre(const PictureDir& dir) {
    engine::Sprite* casters = engine::Sprite::create(dir.picture(4, 4, {255, 255, 255, 255}));
    // Four points wide around x = 40, the block covers 38 to 42, which is 6 to 10 from the light
    // at x = 32.
    casters->setPosition(Vec2(40, 32));
    return casters;
}

}  // namespace

TEST_F(DynamicLightGl, ACastersShadowDarkensTheFarSide) {
    PackRoot pack;
    PictureDir dir;
    DynamicLight* light = centredLight();
    light->setShadowCasters(blockRightOfCentre(dir));
    begin();
    light->visit(r, engine::AffineTransform::IDENTITY);
    engine::Image img = end();
    // Left, right and up lie about 16 points from the light, so without a caster they would be lit
    // alike. Right is past the block, which ends at x = 42.
    const engine::Color4B left = at(img, 16, 32), right = at(img, 48, 32), up = at(img, 32, 48), centre = at(img, 33, 33);
    EXPECT_GT(left.r, 30);    // lit, half way to the edge
    EXPECT_GT(up.r, 30);
    EXPECT_LT(right.r, 8);    // behind the block
    EXPECT_GT(centre.r, left.r);  // brighter towards the centre
    EXPECT_EQ(left.r, left.b);    // white light
}

// No casters, never or no longer: nothing casts a shadow, every direction is lit alike.
TEST_F(DynamicLightGl, WithoutCastersTheLightLightsItsWholeSquare) {
    PackRoot pack;
    PictureDir dir;
    DynamicLight* light = centredLight();
    auto frame = [&] {
        begin();
        light->visit(r, engine::AffineTransform::IDENTITY);
        return end();
    };
    auto expectLitAllRound = [&](const engine::Image& img) {
        // Pixel centres sit at half points: 15.5 and 48.5 are both 16.5 from the light at 32, so
        // all four samples are equally far out and can be compared directly.
        const engine::Color4B left = at(img, 15, 32), right = at(img, 48, 32), up = at(img, 32, 48),
                              down = at(img, 32, 15);
        EXPECT_GT(left.r, 30);
        for (engine::Color4B c : {right, up, down}) EXPECT_NEAR(c.r, left.r, 8);
    };
    {
        SCOPED_TRACE("never had casters");
        expectLitAllRound(frame());
    }
    light->setShadowCasters(blockRightOfCentre(dir));
    // This dark sample shows that the casters took effect, so the last block tests their removal
    // and not a light that ignored them.
    EXPECT_LT(at(frame(), 48, 32).r, 8);
    {
        SCOPED_TRACE("casters taken away");
        light->setShadowCasters(nullptr);
        expectLitAllRound(frame());
    }
}
