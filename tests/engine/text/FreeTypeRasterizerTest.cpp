/*
 * Checks text measuring and drawing with the fonts installed on the machine, and the decoding of
 * UTF-8. The font tests share one rasterizer and are skipped when it reports that it is not
 * usable. They render into an image of four bytes per pixel and judge it by its alpha, counting
 * inked pixels or finding where the ink lies, because exact pixels depend on the installed fonts.
 * Decoding is a static function, so its test runs without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/text/FreeTypeRasterizer.h"

using namespace engine;

namespace {

// The rasterizer is made once before the first test and freed after the last, so the tests share
// what it has loaded.
class FreeTypeText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ft = new FreeTypeRasterizer(); }
    static void TearDownTestSuite() {
        delete ft;
        ft = nullptr;
    }
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the tests need not ask ok()
        // again.
        if (!ft->ok()) GTEST_SKIP() << "no fonts installed";
    }
    static int ink(const Image& img) {
        int n = 0;
        // Alpha is the fourth byte of a pixel, so the loop visits bytes 3, 7, 11 and so on and
        // counts any value above zero.
        for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] != 0;
        return n;
    }
    // Inked column range [first, last] of the image; -1 when blank.
    static std::pair<int, int> inkColumns(const Image& img) {
        // Columns are scanned from left to right and left at their first inked pixel, so last ends
        // up on the rightmost one. In an image 200 wide, the alpha of pixel (2, 1) is byte (200 +
        // 2) * 4 + 3 = 811.
        int first = -1, last = -1;
        for (int x = 0; x < img.width; ++x)
            for (int y = 0; y < img.height; ++y)
                if (img.rgba[(size_t(y) * img.width + x) * 4 + 3]) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    static FreeTypeRasterizer* ft;
};
FreeTypeRasterizer* FreeTypeText::ft = nullptr;

}  // namespace

TEST_F(FreeTypeText, LatinTextIsWhiteInkSizedLikeItsMeasure) {
    TextStyle st;
    st.size = 24;
    Image img;
    ASSERT_TRUE(ft->render("Hello, Pemo!", st, img));
    float w = 0, h = 0;
    ASSERT_TRUE(ft->measure("Hello, Pemo!", st, w, h));
    EXPECT_EQ(img.width, int(w));
    EXPECT_EQ(img.height, int(h));
    EXPECT_GT(w, 100);
    EXPECT_LT(w, 200);
    EXPECT_GE(h, 24);
    EXPECT_GT(ink(img), 200);
    // Transparent pixels are checked too: the colour is white everywhere and the letter shapes are
    // in the alpha alone.
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        ASSERT_EQ(img.rgba[i], 255);
        ASSERT_EQ(img.rgba[i + 2], 255);
    }
    EXPECT_NE(ft->fontFileFor('H', "Arial").find("Liberation"), std::string::npos);
}

TEST_F(FreeTypeText, LinesBreakOnNewlineAndWrapInTheBox) {
    TextStyle st;
    st.size = 20;
    float w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    ASSERT_TRUE(ft->measure("one two three", st, w1, h1));
    ASSERT_TRUE(ft->measure("one\ntwo\nthree", st, w2, h2));
    EXPECT_NEAR(h2, 3 * h1, 1);
    EXPECT_LT(w2, w1);
    st.boxWidth = w1 * 0.6f;  // room for "one two", not for "three" after it
    ASSERT_TRUE(ft->measure("one two three", st, w3, h3));
    // With a box set, the measured width is that of the box, rounded up, and not that of the
    // longest line.
    EXPECT_EQ(w3, std::ceil(st.boxWidth));
    EXPECT_NEAR(h3, 2 * h1, 1);
    // A word longer than the box breaks inside it rather than overflowing.
    st.boxWidth = 30;
    Image img;
    ASSERT_TRUE(ft->render("abcdefghijkl", st, img));
    EXPECT_EQ(img.width, 30);
    // Asks for the height of two lines at least, less one pixel for rounding.
    EXPECT_GT(img.height, 2 * int(h1) - 1);
}

TEST_F(FreeTypeText, AlignmentPlacesTheInkInTheBox) {
    TextStyle st;
    st.size = 20;
    st.boxWidth = 200;
    st.boxHeight = 100;
    // Three renders cover all six alignments. The results are stored in this order and read back
    // by index below.
    struct Case { TextHAlign h; TextVAlign v; } cases[] = {
        {TextHAlign::LEFT, TextVAlign::TOP}, {TextHAlign::CENTER, TextVAlign::CENTER}, {TextHAlign::RIGHT, TextVAlign::BOTTOM}};
    std::vector<std::pair<int, int>> cols;
    std::vector<int> rows;
    for (const Case& c : cases) {
        st.hAlign = c.h;
        st.vAlign = c.v;
        Image img;
        ASSERT_TRUE(ft->render("Hi", st, img));
        ASSERT_EQ(img.width, 200);
        ASSERT_EQ(img.height, 100);
        cols.push_back(inkColumns(img));
        int firstRow = -1;
        // The break leaves only the inner loop; the test of firstRow ends the outer one.
        for (int y = 0; y < img.height && firstRow < 0; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.rgba[(size_t(y) * img.width + x) * 4 + 3]) { firstRow = y; break; }
        rows.push_back(firstRow);
    }
    EXPECT_LT(cols[0].first, 5);
    // The middle of the ink should lie at half the box width, 100; the tolerance allows for uneven
    // space around the letters.
    EXPECT_NEAR((cols[1].first + cols[1].second) / 2.0, 100, 4);
    EXPECT_GT(cols[2].second, 194);
    EXPECT_LT(rows[0], 10);
    EXPECT_GT(rows[1], 30);
    EXPECT_LT(rows[1], 50);
    EXPECT_GT(rows[2], 70);
}

TEST_F(FreeTypeText, KoreanAndChineseComeFromACjkFallbackWithRealGlyphs) {
    const std::string ko = "정말 종료 하시겠습니까?";
    const std::string zh = "要结束游戏程序吗?";
    for (const std::string* s : {&ko, &zh}) {
        for (uint32_t cp : FreeTypeRasterizer::decodeUtf8(*s)) {
            // The space and other ASCII characters need no CJK font, so they are left out.
            if (cp < 0x80) continue;
            EXPECT_TRUE(ft->hasGlyph(cp, "Arial")) << std::hex << cp;
            EXPECT_NE(ft->fontFileFor(cp, "Arial").find("CJK"), std::string::npos) << std::hex << cp;
        }
    }
    TextStyle st;
    st.size = 24;
    Image a, b, c;
    ASSERT_TRUE(ft->render(ko, st, a));
    ASSERT_TRUE(ft->render(zh, st, b));
    ASSERT_TRUE(ft->render("要结束游戏程序吗?", st, c));
    EXPECT_GT(ink(a), 500);
    EXPECT_GT(ink(b), 500);
    EXPECT_EQ(b.rgba, c.rgba);  // deterministic
    // Same size in two different strings of the same length, different pictures: not boxes.
    Image d, e;
    ASSERT_TRUE(ft->render("游戏", st, d));
    ASSERT_TRUE(ft->render("程序", st, e));
    ASSERT_EQ(d.width, e.width);
    EXPECT_NE(d.rgba, e.rgba);
    EXPECT_FALSE(ft->hasGlyph(0x10FFFD, "Arial"));  // private use: no font has it
}

TEST_F(FreeTypeText, MissingFontFileIsLoggedOnceAndTheDefaultIsUsed) {
    // Clears the record of files already reported, since an earlier report would suppress the line
    // expected below.
    resetMissingLog();
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    TextStyle st;
    st.font = "fonts/NOPE.TTF";
    Image img;
    const bool ok1 = ft->render("abc", st, img);
    const bool ok2 = ft->render("abc", st, img);
    // The sink refers to the local lines, so it is removed before the test can return.
    setLogSink(nullptr);
    EXPECT_TRUE(ok1 && ok2);
    EXPECT_GT(ink(img), 20);
    EXPECT_EQ(lines, std::vector<std::string>{"missing content: fonts/NOPE.TTF"});
}

TEST_F(FreeTypeText, FontFilePathIsLoadedDirectly) {
    const std::string file = ft->fontFileFor('A', "DejaVu Sans");
    ASSERT_FALSE(file.empty());
    // A path given as the font name comes back unchanged instead of being looked up as a family.
    EXPECT_EQ(ft->fontFileFor('A', file), file);
}

TEST(Utf8Decode, MalformedBytesBecomeReplacementCharacters) {
    // Each byte of a bad sequence gives one replacement character, and decoding goes on with the
    // next byte, so the x after 0x80 survives. C0 AF would come to 0x2F, which fits in one byte,
    // and ED A0 80 to 0xD800, a surrogate.
    struct Case { std::string in; std::vector<uint32_t> out; } cases[] = {
        {"aé€😀", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"\xC3", {0xFFFD}},                    // truncated
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},        // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
        {"\x80x", {0xFFFD, 'x'}},
    };
    for (const Case& c : cases) EXPECT_EQ(FreeTypeRasterizer::decodeUtf8(c.in), c.out) << c.in;
}
