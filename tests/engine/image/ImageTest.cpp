#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

using namespace engine;

namespace {
std::string tmpPath(const char* name) { return "/tmp/pemo_img_" + std::to_string(getpid()) + "_" + name; }

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const char* type, const std::string& body) {
    const std::string typed = std::string(type, 4) + body;
    return be32(uint32_t(body.size())) + typed +
           be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

std::string deflated(const std::string& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    out.resize(n);
    return out;
}

// An 8 x 8 grey-blue RGBA PNG carrying `texts` compressed text chunks of `textBytes` each.
std::string pngWithTexts(int texts, size_t textBytes) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", be32(8) + be32(8) + std::string("\x08\x06\0\0\0", 5));
    const std::string text = chunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(textBytes, 'a')));
    for (int i = 0; i < texts; ++i) png += text;
    std::string rows;
    for (int y = 0; y < 8; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < 8; ++x) rows += std::string("\x40\x80\xc0\xff", 4);
    }
    png += chunk("IDAT", deflated(rows));
    png += chunk("IEND", "");
    return png;
}
}  // namespace

TEST(Image, PngRoundTripKeepsPixelsAndAlpha) {
    Image img;
    img.width = 3;
    img.height = 2;
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 255};
    const std::string path = tmpPath("rt.png");
    ASSERT_TRUE(img.savePNG(path));
    Image back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image mem;
    ASSERT_TRUE(mem.loadMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(mem.rgba, img.rgba);
    std::remove(path.c_str());
}

TEST(Image, JpegWithoutAlphaLoadsAsOpaqueRgba) {
    Image img;
    ASSERT_TRUE(img.loadFile(PEMO_SOURCE_DIR "/tests/engine/image/data/red8x8.jpg"));  // RGB (200, 40, 40)
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 8);
    ASSERT_EQ(img.rgba.size(), 8u * 8 * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        EXPECT_NEAR(img.rgba[i], 200, 4);
        EXPECT_NEAR(img.rgba[i + 1], 40, 4);
        EXPECT_EQ(img.rgba[i + 3], 255);
    }
}

TEST(Image, UnreadableInputFailsAndSavingNothingFails) {
    Image img;
    EXPECT_FALSE(img.loadFile("/nonexistent/x.png"));
    EXPECT_FALSE(img.loadFile(""));
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(img.loadMemory(junk, sizeof(junk)));
    EXPECT_FALSE(img.loadMemory(nullptr, 0));
    EXPECT_EQ(img.width, 0);
    EXPECT_FALSE(Image().savePNG(tmpPath("empty.png")));
}

TEST(Image, DamagedOrOversizedPicturesAreRefusedAndLeaveTheImageAsItWas) {
    const char* files[] = {
        "empty_idat.png",      // a PNG whose only data chunk is empty
        "wide_10000.png",      // past 8192 pixels a side
        "huffman_counts.jpg",  // a Huffman table whose counts add up past 256
        "tall_9000.jpg",       // past 8192 pixels a side, refused from its header
    };
    for (const char* name : files) {
        Image img;
        ASSERT_TRUE(img.loadFile(PEMO_SOURCE_DIR "/tests/engine/image/data/red8x8.jpg"));
        EXPECT_FALSE(img.loadFile(std::string(PEMO_SOURCE_DIR "/tests/engine/image/data/") + name)) << name;
        EXPECT_EQ(img.width, 8) << name;
        EXPECT_EQ(img.rgba.size(), 8u * 8 * 4) << name;
    }
    Image img;
    EXPECT_FALSE(img.loadFile(PEMO_SOURCE_DIR "/tests/engine/image/data"));  // a folder
    EXPECT_FALSE(img.loadFile("/dev/zero"));
}

TEST(Image, APictureWhoseChunksInflateFarBeyondItIsRefusedQuickly) {
    struct Case {
        const char* what;
        int texts;
        size_t bytes;
        const char* refusal;  // "" when the picture loads
    } cases[] = {
        {"a little text", 3, 1000, ""},
        {"a text too large to inflate is dropped", 2, 40 << 20, ""},
        {"291 kB inflating to 300 MB", 40, 7500000, "more than 32 text chunks"},
        {"text kept past the budget", 20, 1000000, "more than 16 MB of chunks to inflate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png = pngWithTexts(c.texts, c.bytes);
        const auto start = std::chrono::steady_clock::now();
        Image img;
        std::string why = "unset";
        const bool loaded = img.loadMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(loaded, !*c.refusal);
        EXPECT_EQ(why, c.refusal);
        if (loaded) {
            ASSERT_EQ(img.width, 8);
            ASSERT_EQ(img.rgba.size(), 8u * 8 * 4);
            EXPECT_EQ(img.rgba[0], 0x40);
            EXPECT_EQ(img.rgba[2], 0xc0);
            EXPECT_EQ(img.rgba[255], 0xff);
        }
    }
}

TEST(Image, ARefusedPictureIsLoggedOnceWithItsReasonAndDrawnAsACard) {
    char tmpl[] = "/tmp/pemo-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/bomb.png", std::ios::binary) << pngWithTexts(40, 7500000);
    const std::string oldRoot = FileUtils::getInstance()->getContentRoot();
    FileUtils::getInstance()->setContentRoot(dir);
    std::vector<std::string> logs;
    resetMissingLog();
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    for (int i = 0; i < 2; ++i) {
        Texture2D* t = TextureCache::getInstance()->addImage("bomb.png");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        TextureCache::getInstance()->removeAllTextures();
    }
    setLogSink(nullptr);
    resetMissingLog();
    FileUtils::getInstance()->setContentRoot(oldRoot);
    EXPECT_EQ(logs, std::vector<std::string>{"picture bomb.png refused: more than 32 text chunks"});
    std::remove((dir + "/bomb.png").c_str());
    rmdir(dir.c_str());
}

TEST(Image, PremultiplyScalesColourByAlpha) {
    Image img;
    img.width = 4;
    img.height = 1;
    img.rgba = {255, 255, 255, 255, 255, 128, 0, 128, 200, 100, 50, 0, 255, 255, 255, 1};
    img.premultiply();
    const std::vector<uint8_t> want = {255, 255, 255, 255, 128, 64, 0, 128, 0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(img.rgba, want);
}

TEST(Image, SavingOntoAFullDiskFails) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Image img;
    img.width = 1;
    img.height = 1;
    img.rgba = {1, 2, 3, 4};
    EXPECT_FALSE(img.savePNG("/dev/full"));
    img.width = img.height = 64;
    img.rgba.assign(64 * 64 * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i * 7919 % 251);
    EXPECT_FALSE(img.savePNG("/dev/full"));
    EXPECT_FALSE(img.saveJPEG("/dev/full"));
    // a save never puts a file in place of a device
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
