/*
 * Draws clipping nodes over a red layer and reads pixels back to see where the red survives. Each
 * test builds its nodes, visits them between begin() and end(), then samples the image end()
 * returns; the render texture test reads the target's own pixels instead. The last test draws
 * several frames in a row, so that clip state carried over from an earlier frame or node would
 * show as a wrong colour.
 */
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "engine/node/ClippingNode.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/texture/Texture2D.h"

using namespace engine;
using ClippingNodeTest = GlFixture;

namespace {

// 2 x 1 picture: a transparent left texel, an opaque right one.
Sprite* halfSprite(float x, float y, float w, float h) {
    Image img;
    img.width = 2;
    img.height = 1;
    img.rgba = {255, 255, 255, 0, 255, 255, 255, 255};
    Texture2D* t = Texture2D::createWithImage(img, "half");
    Sprite* s = Sprite::createWithTexture(t);
    // Gives up the reference from createWithImage(); from here on the texture lives through the
    // sprite.
    t->release();
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(x, y));
    // The picture is 2 texels wide and 1 high: w = 32 gives a scale of 16, so each texel covers 16
    // units, while h is the vertical scale as it stands.
    s->setScaleX(w / 2);
    s->setScaleY(h);
    return s;
}

ClippingNode* clipOverRed(Node* stencil) {
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    return clip;
}

}  // namespace

TEST_F(ClippingNodeTest, ChildrenShowOnlyWhereTheStencilPassesTheAlphaThreshold) {
    struct Case {
        // At 1 even the transparent half of the stencil lets the children through; at 0.5 its
        // alpha of 0 fails and the opaque half passes.
        float threshold;
        bool inverted;
        bool leftShown, rightShown, outsideShown;
    };
    // The stencil covers x 16..48 (left half transparent), y 16..48.
    for (const Case& c : {Case{1, false, true, true, false}, Case{0.5f, false, false, true, false},
                          Case{0.5f, true, true, false, true}}) {
        ClippingNode* clip = clipOverRed(halfSprite(16, 16, 32, 32));
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        begin();
        clip->visit(r, AffineTransform::IDENTITY);
        Image img = end();
        auto red = [&](int x, int y) { return at(img, x, y).r > 200; };
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted);
        EXPECT_EQ(red(20, 30), c.leftShown);
        EXPECT_EQ(red(44, 30), c.rightShown);
        EXPECT_EQ(red(5, 5), c.outsideShown);
        // The stencil picture is white, so it would pass the red check as well; only green tells
        // it from the layer.
        EXPECT_EQ(at(img, 44, 30).g, 0);  // the stencil itself is not drawn
        AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(ClippingNodeTest, NestedClipsIntersectAndLaterDrawsAreNotClipped) {
    Sprite* outerStencil = Sprite::create();
    outerStencil->setAnchorPoint(Vec2(0, 0));
    outerStencil->setContentSize(Size(32, 64));  // left half
    Sprite* innerStencil = Sprite::create();
    innerStencil->setAnchorPoint(Vec2(0, 0));
    innerStencil->setContentSize(Size(64, 32));  // bottom half
    ClippingNode* outer = ClippingNode::create(outerStencil);
    // The outer clip leaves x 0..32 and the inner one y 0..32, so red remains only in the
    // bottom-left quarter: (50, 10) fails the outer clip, (10, 50) the inner one.
    outer->addChild(clipOverRed(innerStencil));
    Node* root = Node::create();
    root->addChild(outer);
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 8, 8);
    after->setPosition(Vec2(56, 56));
    root->addChild(after);
    begin();
    root->visit(r, AffineTransform::IDENTITY);
    Image img = end();
    EXPECT_RGB_NEAR(at(img, 10, 10), 255, 0, 0);
    EXPECT_RGB_NEAR(at(img, 50, 10), 0, 0, 0);
    EXPECT_RGB_NEAR(at(img, 10, 50), 0, 0, 0);
    EXPECT_RGB_NEAR(at(img, 60, 60), 0, 0, 255);
}

TEST_F(ClippingNodeTest, ClipsInsideARenderTextureToo) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    ClippingNode* clip = clipOverRed(halfSprite(0, 0, 64, 64));
    clip->setAlphaThreshold(0.5f);
    begin();
    rt->beginWithClear(0, 0, 0, 1);
    clip->visit(r, AffineTransform::IDENTITY);
    rt->end();
    end();
    Image img;
    ASSERT_TRUE(gl->readTexture(rt->getTexture(), img));
    // The drawn target's first row is the bottom; the columns are as drawn.
    auto px = [&](int x) { return img.rgba[(size_t(32) * 64 + size_t(x)) * 4]; };
    EXPECT_LT(px(10), 50);
    EXPECT_GT(px(50), 200);
}

TEST_F(ClippingNodeTest, ClipsAgainAfterAFrameWithoutAClip) {
    // The left half clips in the first frame, nothing in the second, the right half in the third.
    auto stencil = [](float x) {
        Sprite* s = Sprite::create();
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(x, 0));
        s->setContentSize(Size(32, 64));
        return s;
    };
    ClippingNode* left = clipOverRed(stencil(0));
    // Drawn again in the fourth frame, so the test holds its own reference until the release at
    // the end.
    left->retain();
    begin();
    left->visit(r, AffineTransform::IDENTITY);
    Image first = end();
    EXPECT_RGB_NEAR(at(first, 10, 30), 255, 0, 0);
    EXPECT_RGB_NEAR(at(first, 50, 30), 0, 0, 0);

    LayerColor* plain = LayerColor::create(Color4B(0, 255, 0, 255), 64, 64);
    begin();
    plain->visit(r, AffineTransform::IDENTITY);
    Image second = end();
    EXPECT_RGB_NEAR(at(second, 10, 30), 0, 255, 0);
    // A mask left over from the first frame would cut the right half away here.
    EXPECT_RGB_NEAR(at(second, 50, 30), 0, 255, 0);

    ClippingNode* right = clipOverRed(stencil(32));
    begin();
    right->visit(r, AffineTransform::IDENTITY);
    Image third = end();
    EXPECT_RGB_NEAR(at(third, 10, 30), 0, 0, 0);
    EXPECT_RGB_NEAR(at(third, 50, 30), 255, 0, 0);

    begin();
    left->visit(r, AffineTransform::IDENTITY);
    // The two stencils do not overlap, so if the second clip were still limited by the first one's
    // mask, the right half would stay black.
    right->visit(r, AffineTransform::IDENTITY);
    Image both = end();
    EXPECT_RGB_NEAR(at(both, 10, 30), 255, 0, 0);
    EXPECT_RGB_NEAR(at(both, 50, 30), 255, 0, 0);
    left->release();
}
