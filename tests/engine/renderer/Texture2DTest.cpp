/*
 * Makes textures from pictures, as placeholder cards and as render targets, and checks the pixels
 * each keeps in memory; no frame is drawn. Each creation hands the test a reference that it must
 * release. The rasterizer and the renderer's backend are shared by the whole process, so a test
 * that swaps one sets it again before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/text/FreeTypeRasterizer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

Color4B px(const Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Pixels of the card's interior that differ from its fill colour.
int inked(const Image& img) {
    // Takes (3, 3) as the fill, so the picture must be at least 4 x 4. The loops leave out the two
    // outer pixels on each side, where the border is.
    const Color4B fill = px(img, 3, 3);
    int n = 0;
    for (int y = 2; y < img.height - 2; ++y)
        for (int x = 2; x < img.width - 2; ++x) n += !(px(img, x, y) == fill);
    return n;
}

struct CountingBackend : RenderBackend {
    std::set<Texture2D*>* gone = nullptr;
    // Keeps only the address of a texture that is going away, so entries may be compared but not
    // followed. `gone` must be set before the first texture is destroyed.
    void textureDestroyed(Texture2D* t) override { gone->insert(t); }
};

}  // namespace

TEST(Texture2D, ImageIsPremultipliedCopy) {
    Image img;
    img.width = 2;
    img.height = 1;
    img.rgba = {255, 0, 0, 128, 0, 0, 255, 255};
    Texture2D* t = Texture2D::createWithImage(img, "img/a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPath(), "img/a.png");
    EXPECT_EQ(t->getContentSize(), Size(2, 1));
    // Red 255 times alpha 128/255 is stored as 128.
    EXPECT_EQ(px(t->image(), 0, 0), Color4B(128, 0, 0, 128));
    EXPECT_EQ(img.rgba[0], 255);  // the caller's picture is untouched
    EXPECT_FALSE(t->isPlaceholder());
    t->release();
    Image empty;
    EXPECT_EQ(Texture2D::createWithImage(empty, "x"), nullptr);
}

TEST(Texture2D, AMovedImageIsTakenOverPremultipliedAndARefusedOneIsLeftAsItWas) {
    Image img;
    img.width = 2;
    img.height = 1;
    img.rgba = {255, 0, 0, 128, 0, 0, 255, 255};
    Texture2D* t = Texture2D::createWithImage(std::move(img), "img/a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), Size(2, 1));
    EXPECT_EQ(px(t->image(), 0, 0), Color4B(128, 0, 0, 128));
    EXPECT_EQ(px(t->image(), 1, 0), Color4B(0, 0, 255, 255));
    t->release();
    Image short_;
    short_.width = 2;
    short_.height = 2;
    short_.rgba = {1, 2, 3, 4};
    EXPECT_EQ(Texture2D::createWithImage(std::move(short_), "x"), nullptr);
    // 2 x 2 pixels need 16 bytes and there are 4, so creation fails. std::move alone moves
    // nothing, so the refused picture must still hold its bytes.
    EXPECT_EQ(short_.rgba, (PixelBytes{1, 2, 3, 4}));
}

TEST(Texture2D, PlaceholderIsAPastelCardWithADarkerBorderAndItsLabel) {
    const bool hadRasterizer = FontRasterizer::instance() != nullptr;
    // Without a rasterizer the card carries no text, so its fill and border can be checked alone.
    FontRasterizer::setInstance(nullptr);
    Texture2D* a = Texture2D::createPlaceholder(120, 60, "btn_start.png");
    Texture2D* a2 = Texture2D::createPlaceholder(120, 60, "btn_start.png");
    Texture2D* b = Texture2D::createPlaceholder(120, 60, "bg_title.png");
    ASSERT_TRUE(a && a2 && b);
    EXPECT_TRUE(a->isPlaceholder());
    EXPECT_EQ(a->getPixelsWide(), 120);
    EXPECT_EQ(a->getPixelsHigh(), 60);
    const Image& img = a->image();
    const Color4B fill = px(img, 60, 30), border = px(img, 0, 0), inner = px(img, 2, 2);
    EXPECT_EQ(fill.a, 255);
    // Column 1 is still border and (2, 2) is already fill, so the border is two pixels thick.
    EXPECT_EQ(px(img, 1, 59), border);
    EXPECT_EQ(px(img, 119, 30), border);
    EXPECT_EQ(inner, fill);
    EXPECT_LT(border.r + border.g + border.b, fill.r + fill.g + fill.b - 60);
    EXPECT_GT(std::min({fill.r, fill.g, fill.b}), 120);  // pastel: light
    EXPECT_EQ(inked(img), 0);  // no rasterizer: no text
    EXPECT_EQ(a2->image().rgba, img.rgba);
    // Same size, different label: the colour must follow from the label.
    EXPECT_FALSE(px(b->image(), 60, 30) == fill);

    FontRasterizer::setInstance(std::make_unique<FreeTypeRasterizer>());
    Texture2D* withText = Texture2D::createPlaceholder(120, 60, "btn_start.png");
    // A size of zero or less still gives a card, at least one pixel wide.
    Texture2D* tiny = Texture2D::createPlaceholder(0, -3, "x.png");
    FontRasterizer::setInstance(hadRasterizer ? std::make_unique<FreeTypeRasterizer>() : nullptr);
    EXPECT_GT(inked(withText->image()), 50);
    EXPECT_EQ(tiny->getPixelsWide(), 1);
    for (Texture2D* t : {a, a2, b, withText, tiny}) t->release();
}

TEST(Texture2D, RenderTargetStartsTransparentAndDestructionReachesTheBackend) {
    std::set<Texture2D*> gone;
    auto backend = std::make_unique<CountingBackend>();
    backend->gone = &gone;
    Renderer::setBackend(std::move(backend));
    Texture2D* t = Texture2D::createRenderTarget(8, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isRenderTarget());
    EXPECT_EQ(t->image().rgba, PixelBytes(8 * 4 * 4, 0));
    EXPECT_EQ(Texture2D::createRenderTarget(0, 4), nullptr);
    Texture2D* raw = t;
    t->release();
    // The texture is gone by now; its address serves only as a key.
    EXPECT_EQ(gone.count(raw), 1u);
    Renderer::setBackend(nullptr);
}
