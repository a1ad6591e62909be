#include <gtest/gtest.h>

#include <string>

#include "engine/base/EngineContext.h"
#include "engine/image/Image.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "frame/TempDir.h"

using namespace engine;

namespace {

// Pictures of 16 x 16 pixels (1,024 bytes each) in a folder of their own.
struct PictureFolder {
    static constexpr size_t kBytes = 16 * 16 * 4;
    TempDir dir;
    std::string picture(const std::string& name, uint8_t red) {
        Image img;
        img.width = img.height = 16;
        img.rgba.assign(kBytes, 255);
        for (size_t i = 0; i < kBytes; i += 4) img.rgba[i] = red;
        const std::string path = dir.file(name + ".png");
        EXPECT_TRUE(img.savePNG(path));
        return path;
    }
};

}  // namespace

TEST(TextureCache, UnusedPicturesStayWithinTheBudgetAndTheLeastRecentlyUsedGoFirst) {
    EngineContext::destroy();
    PictureFolder f;
    const std::string a = f.picture("a", 1), b = f.picture("b", 2), c = f.picture("c", 3), d = f.picture("d", 4);
    TextureCache* cache = TextureCache::getInstance();
    cache->setMemoryBudget(3 * PictureFolder::kBytes);
    Texture2D* first = cache->addImage(a);
    for (const std::string& p : {b, c, d}) cache->addImage(p);
    EXPECT_EQ(cache->addImage(a), first);  // found, not decoded again, and now the latest used
    EXPECT_EQ(cache->memoryUsed(), 4 * PictureFolder::kBytes);

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(b), nullptr);
    for (const std::string& p : {a, c, d}) EXPECT_NE(cache->getTextureForKey(p), nullptr) << p;
    EXPECT_EQ(cache->memoryUsed(), 3 * PictureFolder::kBytes);

    // a picture in use stays whatever the budget; the unused go, oldest use first
    Texture2D* held = cache->addImage(c);
    held->retain();
    cache->setMemoryBudget(2 * PictureFolder::kBytes);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(d), nullptr);
    EXPECT_NE(cache->getTextureForKey(a), nullptr);
    cache->setMemoryBudget(0);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->getTextureForKey(c), held);
    EXPECT_EQ(cache->memoryUsed(), PictureFolder::kBytes);
    held->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_EQ(cache->memoryUsed(), 0u);

    // a dropped picture is read again from its file
    Texture2D* again = cache->addImage(b);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isPlaceholder());
    EXPECT_EQ(again->image().rgba[0], 2);

    // the budget belongs to the run's context
    EngineContext::destroy();
    EXPECT_EQ(TextureCache::getInstance()->memoryBudget(), TextureCache::kDefaultMemoryBudget);
    EXPECT_EQ(TextureCache::getInstance()->memoryUsed(), 0u);
}

TEST(TextureCache, RemovingOnePictureOrAllKeepsTheCountOfBytes) {
    EngineContext::destroy();
    PictureFolder f;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage(f.picture("a", 1));
    Texture2D* card = cache->addImage(f.dir.file("missing.png"));  // a 100 x 100 card
    ASSERT_TRUE(a && card && card->isPlaceholder());
    EXPECT_EQ(cache->memoryUsed(), PictureFolder::kBytes + 100 * 100 * 4);
    cache->removeTexture(a);
    EXPECT_EQ(cache->memoryUsed(), 100u * 100 * 4);
    cache->removeAllTextures();
    EXPECT_EQ(cache->memoryUsed(), 0u);
    EngineContext::destroy();
}
