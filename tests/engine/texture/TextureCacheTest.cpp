#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/EngineContext.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/texture/AtlasPages.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "frame/TempDir.h"

using namespace engine;

namespace {

// Pictures too wide for the shared pages (each keeps its own texture), one pixel high, in a
// folder of their own.
struct PictureFolder {
    static constexpr int kWide = AtlasPages::kMaxPackedSide + 1;
    static constexpr size_t kBytes = size_t(kWide) * 4;
    TempDir dir;
    std::string picture(const std::string& name, uint8_t red) {
        Image img;
        img.width = kWide;
        img.height = 1;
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
    Texture2D* card = cache->addImage(f.dir.file("missing.png"));  // a 100 x 100 card, on a page
    ASSERT_TRUE(a && card && card->isPlaceholder());
    const size_t page = size_t(AtlasPages::kPageSide) * AtlasPages::kPageSide * 4;
    EXPECT_EQ(cache->memoryUsed(), PictureFolder::kBytes + 100 * 100 * 4 + page);
    cache->removeTexture(a);
    EXPECT_EQ(cache->memoryUsed(), 100u * 100 * 4 + page);
    cache->removeAllTextures();
    EXPECT_EQ(cache->memoryUsed(), 0u);
    EngineContext::destroy();
}

// Pictures decoded side by side are those decoded one by one: the same pixels, cards and log
// lines, in the order asked; what is cached already stays as it is.
TEST(TextureCache, PreloadedPicturesAreTheOnesAddImageGivesAndTellTheSameLinesInOrder) {
    PictureFolder f;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) paths.push_back(f.picture("p" + std::to_string(i), uint8_t(10 + i)));
    paths.insert(paths.begin() + 2, f.dir.file("missing.png"));
    const std::string junk = f.dir.file("junk.png");
    std::ofstream(junk) << "not a picture at all";
    paths.insert(paths.begin() + 4, junk);
    paths.push_back(paths[0]);  // asked twice

    std::vector<std::string> logged;
    auto fresh = [&logged]() {  // a run of its own, told lines kept
        EngineContext::destroy();
        setLogSink([&logged](const std::string& line) { logged.push_back(line); });
        logged.clear();
    };
    auto pixels = [](const std::vector<std::string>& list) {
        std::vector<int> out;
        for (const std::string& p : list) {
            Texture2D* t = TextureCache::getInstance()->getTextureForKey(p);
            out.push_back(!t ? -1 : t->isPlaceholder() ? -2 : t->image().rgba[0]);
        }
        return out;
    };

    fresh();
    for (const std::string& p : paths) TextureCache::getInstance()->addImage(p);
    const std::vector<std::string> oneByOne = logged;
    const std::vector<int> expected = pixels(paths);
    const size_t bytes = TextureCache::getInstance()->memoryUsed();

    fresh();
    Texture2D* cached = TextureCache::getInstance()->addImage(paths[1]);
    TextureCache::getInstance()->preload(paths);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(paths[1]), cached);
    EXPECT_EQ(logged, oneByOne);  // told by the preload itself
    EXPECT_EQ(pixels(paths), expected);
    for (const std::string& p : paths) TextureCache::getInstance()->addImage(p);
    EXPECT_EQ(logged, oneByOne);
    EXPECT_EQ(pixels(paths), expected);
    EXPECT_EQ(TextureCache::getInstance()->memoryUsed(), bytes);
    EXPECT_EQ(TextureCache::getInstance()->size(), paths.size() - 1);
    ASSERT_EQ(oneByOne.size(), 2u);  // the missing file, then the one that is no picture
    EXPECT_NE(oneByOne[0].find("missing.png"), std::string::npos);
    EXPECT_NE(oneByOne[1].find("junk.png"), std::string::npos);
    EXPECT_EQ(expected[0], 10);
    EXPECT_EQ(expected[2], -2);
    setLogSink(nullptr);
    EngineContext::destroy();
}
