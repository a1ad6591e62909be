/*
 * Checks that small pictures loaded through the texture cache are packed on shared pages and that
 * this changes how they batch but not how they look. Pictures are written as PNG files, loaded by
 * the cache, put on sprites and either recorded as draws or rendered with GL. The cache and its
 * pages are shared state, so each test destroys the engine context before it starts and again at
 * its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EngineContext.h"
#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/AtlasPages.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "frame/TempDir.h"

using namespace engine;

namespace {

// Pictures of one colour, or with a coloured edge, saved in a folder of their own.
struct Pictures {
    TempDir dir;
    int made = 0;
    std::string file(int w, int h, Color4B inside, Color4B edge) {
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                const Color4B c = border ? edge : inside;
                uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
            }
        // The running number gives each picture its own path. With a repeated path the cache could
        // answer with the picture it already holds.
        const std::string path = dir.file("p" + std::to_string(made++) + ".png");
        EXPECT_TRUE(img.savePNG(path));
        return path;
    }
    std::string file(int w, int h, Color4B c) { return file(w, h, c, c); }
};

Sprite* placed(Texture2D* t, float x, float y) {
    Sprite* s = Sprite::createWithTexture(t);
    // With the anchor in the corner, the position is the sprite's lower left corner and the
    // expected coordinates can be read directly.
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    return s;
}

// Draws the sprites in list order without a director or scene. The records are there only if
// recording was switched on for the backend beforehand.
std::vector<DrawRecord> drawn(const std::vector<Sprite*>& sprites) {
    Renderer* r = Renderer::getInstance();
    r->beginFrame(1024, 768, Rect(0, 0, 1024, 768));
    for (Sprite* s : sprites) s->visit(r, AffineTransform::IDENTITY);
    r->endFrame();
    return Renderer::backend()->recordedDraws();
}

}  // namespace

TEST(PicturePages, SmallPicturesShareAPageAndBatchInTheirOrder) {
    EngineContext::destroy();
    Renderer::setBackend(nullptr);
    Renderer::backend()->setRecording(true);
    Pictures p;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage(p.file(16, 16, {255, 0, 0, 255}));
    Texture2D* b = cache->addImage(p.file(30, 10, {0, 255, 0, 255}));
    // One pixel over the packing limit in width alone, which is enough to keep it off the pages.
    Texture2D* big = cache->addImage(p.file(AtlasPages::kMaxPackedSide + 1, 8, {0, 0, 255, 255}));
    Texture2D* c = cache->addImage(p.file(8, 40, {9, 9, 9, 255}));
    ASSERT_TRUE(a && b && big && c);
    ASSERT_NE(a->atlasPage(), nullptr);
    EXPECT_EQ(b->atlasPage(), a->atlasPage());
    EXPECT_EQ(c->atlasPage(), a->atlasPage());
    EXPECT_EQ(big->atlasPage(), nullptr);  // too big: its own texture only
    // the pictures lie apart on the page, each with room for its repeated edge
    const Rect pa = a->atlasPlace(), pb = b->atlasPlace();
    EXPECT_FALSE(pa.intersectsRect(pb));
    // Places are fractions of the page, so the gap is multiplied by the page's side to get pixels.
    // Each picture brings its own border, hence two between them; the small allowance is for float
    // rounding.
    EXPECT_GE((pb.getMinX() - pa.getMaxX()) * AtlasPages::kPageSide, 2 * AtlasPages::kBorder - 1e-3);

    std::vector<Sprite*> order = {placed(a, 0, 0), placed(b, 50, 0), placed(big, 100, 0), placed(c, 500, 0),
                                  placed(a, 600, 0)};
    std::vector<DrawRecord> draws = drawn(order);
    // Order on screen counts more than batching: a and b make one run, the big picture breaks it,
    // and c and a make another on the same page.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].texture, a->atlasPage());
    EXPECT_EQ(draws[0].pictures, (std::vector<Texture2D*>{a, b}));
    EXPECT_EQ(draws[1].texture, big);
    EXPECT_EQ(draws[1].pictures, (std::vector<Texture2D*>{big}));
    EXPECT_EQ(draws[2].texture, a->atlasPage());
    EXPECT_EQ(draws[2].pictures, (std::vector<Texture2D*>{c, a}));
    // a's corners map onto its place on the page
    const Quad& qa = draws[0].quads[0];
    EXPECT_FLOAT_EQ(qa.tl.u, pa.getMinX());
    // v grows downwards as picture rows do, so the top corner takes the smallest v although its y
    // is the largest.
    EXPECT_FLOAT_EQ(qa.tl.v, pa.getMinY());
    EXPECT_FLOAT_EQ(qa.br.u, pa.getMaxX());
    EXPECT_FLOAT_EQ(qa.br.v, pa.getMaxY());
    EXPECT_FLOAT_EQ(qa.bl.x, 0);
    EXPECT_FLOAT_EQ(qa.tr.x, 16);

    // a program of its own, or coordinates past the picture, keep the picture's own texture
    GLProgram* own = GLProgram::createWithSources("void main() {}", "void main() {}");
    order[1]->setGLProgram(own);
    // Starts 4 pixels left of the picture. On the page those coordinates would fall outside its
    // place, and its own texture is the only one where they keep their meaning.
    order[3]->setTextureRect(Rect(-4, 0, 16, 40));
    draws = drawn(order);
    // b leaves the run because of its program and c because of its coordinates, so a, b, big, c
    // and a are each drawn alone.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].texture, a->atlasPage());
    EXPECT_EQ(draws[1].texture, b);
    EXPECT_EQ(draws[2].texture, big);
    EXPECT_EQ(draws[3].texture, c);
    EXPECT_EQ(draws[4].texture, a->atlasPage());
    Renderer::backend()->setRecording(false);
    AutoreleasePool::getInstance()->clear();
    EngineContext::destroy();
}

TEST(PicturePages, FullPagesOpenAnotherAndGoWithTheirLastPicture) {
    EngineContext::destroy();
    Pictures p;
    TextureCache* cache = TextureCache::getInstance();
    const int side = AtlasPages::kMaxPackedSide;
    // Whole cells along one side, squared, each cell being the picture and its border on both
    // sides. A side of 100 with cells of 30 would hold 3 * 3 = 9.
    const int perPage = (AtlasPages::kPageSide / (side + 2 * AtlasPages::kBorder)) *
                        (AtlasPages::kPageSide / (side + 2 * AtlasPages::kBorder));
    std::vector<Texture2D*> pictures;
    // The loop includes perPage itself, so it makes one picture more than fits and the last has to
    // open a second page.
    for (int i = 0; i <= perPage; ++i) pictures.push_back(cache->addImage(p.file(side, side, {uint8_t(i), 0, 0, 255})));
    EXPECT_EQ(pictures[0]->atlasPage(), pictures[size_t(perPage) - 1]->atlasPage());
    ASSERT_NE(pictures.back()->atlasPage(), nullptr);
    EXPECT_NE(pictures.back()->atlasPage(), pictures[0]->atlasPage());
    const size_t pageBytes = size_t(AtlasPages::kPageSide) * AtlasPages::kPageSide * 4;
    const size_t pictureBytes = size_t(side) * side * 4;
    // A packed picture is counted twice, once for its own pixels and once as part of a page, and a
    // page counts in full however empty it is.
    EXPECT_EQ(cache->memoryUsed(), size_t(perPage + 1) * pictureBytes + 2 * pageBytes);

    // a picture still shown keeps its page; the rest go with their pictures
    Texture2D* shown = pictures.back();
    // Our own reference marks the picture as in use, so it survives the clean-up even with a
    // budget of 0.
    shown->retain();
    cache->setMemoryBudget(0);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->memoryUsed(), pictureBytes + pageBytes);
    EXPECT_NE(shown->atlasPage(), nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(cache->memoryUsed(), 0u);
    // The cache has let go of everything, so the one reference left on the page is the picture's.
    EXPECT_EQ(shown->atlasPage()->getReferenceCount(), 1u);  // still there for the picture
    shown->release();
    EngineContext::destroy();
}

// Drawn with GL, scaled up with linear filtering: a packed picture shows exactly what its own
// texture shows, its edge never mixed with a neighbour on the page.
using PicturePagesGl = GlFixture;

TEST_F(PicturePagesGl, APackedPictureLooksAsItsOwnTextureDoes) {
    EngineContext::destroy();
    Pictures p;
    TextureCache* cache = TextureCache::getInstance();
    // neighbours on the page: a white picture with a red edge between a green and a blue one
    cache->addImage(p.file(8, 8, {0, 255, 0, 255}));
    Texture2D* framed = cache->addImage(p.file(8, 8, {255, 255, 255, 255}, {255, 0, 0, 255}));
    cache->addImage(p.file(8, 8, {0, 0, 255, 255}));
    ASSERT_NE(framed->atlasPage(), nullptr);
    // Creation multiplies by alpha again, which changes nothing here because each pixel has alpha
    // 255.
    Texture2D* alone = Texture2D::createWithImage(framed->image(), "alone");  // already premultiplied, opaque
    ASSERT_EQ(alone->atlasPage(), nullptr);

    auto show = [&](Texture2D* t) {
        // The half-pixel position and uneven scale put the samples between picture pixels, so
        // filtering has to mix neighbours, also at the edge, where a colour from the next picture
        // would show.
        Sprite* s = placed(t, 0.5f, 0.5f);
        s->setScale(7.3f);
        begin();
        s->visit(r, AffineTransform::IDENTITY);
        return end();
    };
    const Image fromPage = show(framed), fromOwn = show(alone);
    ASSERT_EQ(fromPage.rgba.size(), fromOwn.rgba.size());
    int worst = 0;
    // Keeps the largest difference over all bytes, so one bad pixel is enough to fail.
    for (size_t i = 0; i < fromPage.rgba.size(); ++i) worst = std::max(worst, std::abs(fromPage.rgba[i] - fromOwn.rgba[i]));
    EXPECT_LE(worst, 2);
    // One picture pixel is 7.3 wide on screen, so the left edge column spans x 0.5..7.8 and holds
    // x = 1. x = 30 falls in column 4, since 29.5 / 7.3 is about 4.
    EXPECT_RGB_NEAR(at(fromPage, 1, 30), 255, 0, 0);      // the red edge
    EXPECT_RGB_NEAR(at(fromPage, 30, 30), 255, 255, 255);  // the white inside
    alone->release();
    AutoreleasePool::getInstance()->clear();
    EngineContext::destroy();
}
