#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/image/Image.h"

using namespace engine;

namespace {
std::string tmpPath(const char* name) { return "/tmp/pemo_img_" + std::to_string(getpid()) + "_" + name; }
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
