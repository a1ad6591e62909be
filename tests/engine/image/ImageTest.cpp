/*
 * Checks how PNG and JPEG pictures become RGBA bytes, how damaged or outsized ones are refused,
 * and how pixels are saved and premultiplied. Two builders make PNGs in memory with known content:
 * one joins chunks by hand to carry compressed text, the other goes through libpng to reach the
 * different colour layouts. Pictures enter through loadFile or loadMemory and are read back from
 * width, height, rgba and hasAlpha; a refused load has to leave the earlier picture in place. The
 * texture cache test changes the content root and the log sink and has to put both back.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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
// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path.
std::string tmpPath(const char* name) { return "/tmp/pemo_img_" + std::to_string(getpid()) + "_" + name; }

// Most significant byte first, as PNG stores its numbers: 8 becomes 00 00 00 08.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Builds length, type, body and checksum. The length counts the body alone, while the checksum
// covers type and body, which is why the two are joined first. An empty body still gives 12 bytes.
// The type needs four characters, as that many are always read.
std::string chunk(const char* type, const std::string& body) {
    const std::string typed = std::string(type, 4) + body;
    return be32(uint32_t(body.size())) + typed +
           be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

std::string deflated(const std::string& raw) {
    // n goes in as the room available, the worst case for this input, and comes back as the number
    // of bytes written; the string is then cut to it.
    uLongf n = compressBound(uLong(raw.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    out.resize(n);
    return out;
}

// An 8 x 8 grey-blue RGBA PNG carrying `texts` compressed text chunks of `textBytes` each.
std::string pngWithTexts(int texts, size_t textBytes) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The explicit length of 5 keeps the zero bytes, at which a plain C string would end. After
    // width and height they stand for 8 bits a sample, colour type 6 (RGBA), and zero for
    // compression, filter and interlacing.
    png += chunk("IHDR", be32(8) + be32(8) + std::string("\x08\x06\0\0\0", 5));
    // Nine bytes come before the compressed text: the seven letters of the keyword, its closing
    // zero and the compression method 0. The chunk is built once and repeated, so a large text is
    // compressed only one time.
    const std::string text = chunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(textBytes, 'a')));
    for (int i = 0; i < texts; ++i) png += text;
    std::string rows;
    for (int y = 0; y < 8; ++y) {
        // Each row starts with its filter type, so a row is 1 + 8 * 4 = 33 bytes and the whole
        // picture 264 before compression.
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
    // Alpha runs over 255, 128, 0, 40, 80 and 255. The third pixel is fully transparent yet has
    // blue 255, which survives only if the file keeps colours that are not multiplied by alpha.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 255};
    const std::string path = tmpPath("rt.png");
    ASSERT_TRUE(img.savePNG(path));
    Image back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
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
        // JPEG is lossy, so colours get a tolerance of 4; alpha is not in the file and has to be
        // exactly 255.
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
    // An image without pixels has nothing to write. The save fails, so there is no file to remove
    // afterwards.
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
        // Each round starts from a good 8 x 8 picture, so a refused load that had already changed
        // the size or the pixels would show below.
        ASSERT_TRUE(img.loadFile(PEMO_SOURCE_DIR "/tests/engine/image/data/red8x8.jpg"));
        EXPECT_FALSE(img.loadFile(std::string(PEMO_SOURCE_DIR "/tests/engine/image/data/") + name)) << name;
        EXPECT_EQ(img.width, 8) << name;
        EXPECT_EQ(img.rgba.size(), 8u * 8 * 4) << name;
    }
    Image img;
    EXPECT_FALSE(img.loadFile(PEMO_SOURCE_DIR "/tests/engine/image/data"));  // a folder
    // Reading this device never reaches an end, so it has to be refused rather than read until the
    // data runs out.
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
    // The limits are met one at a time. 40 texts of 7.5 MB exceed the count of 32. 20 texts of 1
    // MB pass the count, but their 20 MB exceed the 16 MB budget. Two texts of 40 MB each are
    // dropped one by one, and the picture still loads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png = pngWithTexts(c.texts, c.bytes);
        // The clock starts after the PNG is built, so compressing the texts doesn't count towards
        // the five seconds.
        const auto start = std::chrono::steady_clock::now();
        Image img;
        // Starts as a word that is no valid reason, so the comparison below also proves that a
        // successful load clears it.
        std::string why = "unset";
        const bool loaded = img.loadMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // A refusal text that starts with its closing zero is empty, which marks the rows that
        // have to load.
        EXPECT_EQ(loaded, !*c.refusal);
        EXPECT_EQ(why, c.refusal);
        if (loaded) {
            ASSERT_EQ(img.width, 8);
            ASSERT_EQ(img.rgba.size(), 8u * 8 * 4);
            EXPECT_EQ(img.rgba[0], 0x40);
            EXPECT_EQ(img.rgba[2], 0xc0);
            // Byte 255 is the last of 8 * 8 * 4 = 256, the alpha of the bottom right pixel, so the
            // decode reached the end.
            EXPECT_EQ(img.rgba[255], 0xff);
        }
    }
}

TEST(Image, ARefusedPictureIsLoggedOnceWithItsReasonAndDrawnAsACard) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array, and
    // dir is copied from it only afterwards.
    char tmpl[] = "/tmp/pemo-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the cache reads it.
    std::ofstream(dir + "/bomb.png", std::ios::binary) << pngWithTexts(40, 7500000);
    const std::string oldRoot = FileUtils::getInstance()->getContentRoot();
    FileUtils::getInstance()->setContentRoot(dir);
    std::vector<std::string> logs;
    resetMissingLog();
    // The sink writes into a local vector, so it is taken away again below before logs goes out of
    // scope.
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    for (int i = 0; i < 2; ++i) {
        Texture2D* t = TextureCache::getInstance()->addImage("bomb.png");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        // Emptying the cache makes the second round go back to the file instead of finding the
        // first texture. The single log line expected below therefore isn't owed to caching.
        TextureCache::getInstance()->removeAllTextures();
    }
    setLogSink(nullptr);
    resetMissingLog();
    FileUtils::getInstance()->setContentRoot(oldRoot);
    EXPECT_EQ(logs, std::vector<std::string>{"picture bomb.png refused: more than 32 text chunks"});
    std::remove((dir + "/bomb.png").c_str());
    rmdir(dir.c_str());
}

TEST(Image, PremultiplyScalesColourByAlphaRoundedForEveryPair) {
    // every colour with every alpha, and a few pixels past the last whole block
    Image img;
    // 65536 pixels hold each pair of colour and alpha once. The 5 extra ones make the count odd,
    // so code that works in blocks has to finish a remainder as well.
    img.width = 256 * 256 + 5;
    img.height = 1;
    img.rgba.resize(size_t(img.width) * 4);
    for (int i = 0; i < img.width; ++i) {
        const int c = i % 256, a = (i / 256) % 256;
        uint8_t* p = &img.rgba[size_t(i) * 4];
        // Three different colours in a pixel, so mixed-up channels would show: i = 25700 gives
        // colour 100 and alpha 100, hence 100, 155, 50, 100.
        p[0] = uint8_t(c); p[1] = uint8_t(255 - c); p[2] = uint8_t(c / 2); p[3] = uint8_t(a);
    }
    // A copy of the untouched pixels, as premultiply works in place and the expected values come
    // from the originals.
    const PixelBytes straight = img.rgba;
    img.premultiply();
    // Counted and checked once at the end, so a broken formula gives one failure and not many
    // thousands.
    int wrong = 0;
    for (size_t i = 0; i < straight.size(); i += 4) {
        const unsigned a = straight[i + 3];
        // Adding 127 before dividing rounds to the nearest value: colour 100 with alpha 130 is
        // 13000 / 255 = 50.98, and (13000 + 127) / 255 gives 51 where plain division would give
        // 50.
        for (int k = 0; k < 3; ++k)
            if (img.rgba[i + k] != (straight[i + k] * a + 127) / 255) ++wrong;
        if (img.rgba[i + 3] != a) ++wrong;
    }
    EXPECT_EQ(wrong, 0);

    // a picture known to be opaque is left as it is
    Image opaque;
    opaque.width = opaque.height = 1;
    opaque.rgba = {200, 100, 50, 255};
    opaque.hasAlpha = false;
    opaque.premultiply();
    EXPECT_EQ(opaque.rgba, (PixelBytes{200, 100, 50, 255}));
}

namespace {

// Writes a PNG through libpng's full interface: any colour type, depth and interlacing.
// rows: the file's own samples, top row first.
std::vector<uint8_t> encodePng(int w, int h, int colour, int depth, bool interlaced, const std::vector<uint8_t>& rows,
                               const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. Both structs are freed and the empty
    // result, which is no valid PNG, makes the caller's load fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Output goes to memory: the address of out is handed over here, and the callback gets it back
    // through png_get_io_ptr and appends each piece.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    // Rows are packed without padding, so the stride follows from the total: 2 x 2 pixels of
    // 16-bit RGB are 24 bytes, or 12 a row. A rows vector that isn't a whole number of rows would
    // shift the lines.
    const size_t stride = rows.size() / size_t(h);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) pointers.push_back(const_cast<png_bytep>(rows.data() + stride * size_t(y)));
    // Takes the whole picture at once and runs the interlacing passes itself, so the same call
    // serves both kinds.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The offset of the first byte of the first IDAT chunk's data.
size_t idatData(const std::vector<uint8_t>& png) {
    // Starts past the 8-byte signature and hops from chunk to chunk: 4 bytes of length, 4 of type,
    // the data and 4 of checksum, hence 12 + len. A result of 0 means no IDAT was found; real data
    // can't start before byte 16.
    for (size_t at = 8; at + 8 <= png.size();) {
        const size_t len = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) return at + 8;
        at += 12 + len;
    }
    return 0;
}

// Rewrites the checksum of the chunk whose data starts at dataAt, the offset idatData returns. The
// length is read 8 bytes before it and has to be intact. The sum covers type and data, so len + 4
// bytes, and is stored right after the data, high byte first.
void putCrc(std::vector<uint8_t>& png, size_t dataAt) {
    const size_t at = dataAt - 8;
    const size_t len = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    const uLong crc = crc32(0, &png[at + 4], uInt(len + 4));
    for (int k = 0; k < 4; ++k) png[dataAt + len + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
}

}  // namespace

TEST(Image, PngOfEveryLayoutDecodesToRgbaAndKnowsWhetherItHasAlpha) {
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
    struct Case {
        const char* name;
        int colour, depth;
        bool interlaced;
        // Samples as the file stores them: palette indexes for a palette picture, two bytes per
        // sample, high one first, at 16 bits.
        std::vector<uint8_t> rows;  // 2 x 2 pixels
        std::vector<png_color> palette;
        // Alpha for the first palette entries. A single 0 makes entry 0 transparent, and entry 1,
        // which has none, stays opaque.
        std::vector<uint8_t> trns;
        // 8-bit RGBA whatever the layout, so 16 bytes each time. 16-bit samples shrink to 8:
        // 0x8000 becomes 128 and 0x1234 becomes 18.
        PixelBytes want;
        // Follows the pixels and not just the colour type: an RGBA file with 255 in every alpha
        // has to give false, and a single 254 or 0 gives true. In the interlaced case the odd
        // pixel is the first one, which arrives in the first pass, so later passes must not
        // overwrite the finding.
        bool hasAlpha;
    };
    const std::vector<Case> cases = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, true},
        {"rgb", PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}, false},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, {0, 100, 200, 255}, {}, {},
         {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}, false},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {10, 20, 30, 40, 50, 60, 70, 80}, {}, {},
         {10, 10, 10, 20, 30, 30, 30, 40, 50, 50, 50, 60, 70, 70, 70, 80}, true},
        {"palette with a transparent entry", PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 1, 0}, palette, {0},
         {255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0}, true},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 1, 0}, palette, {},
         {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}, false},
        {"16-bit rgb", PNG_COLOR_TYPE_RGB, 16, false,
         {0, 0, 0xFF, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0, 0, 0, 0},
         {}, {}, {0, 255, 128, 255, 0, 0, 0, 255, 255, 255, 255, 255, 18, 0, 0, 255}, false},
        {"interlaced rgba", PNG_COLOR_TYPE_RGBA, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {},
         {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, true},
        {"rgba, every pixel opaque", PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13,
         14, 15, 255}, {}, {}, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}, false},
        {"rgba, opaque but the last pixel", PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11,
         255, 13, 14, 15, 254}, {}, {}, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 254}, true},
        {"interlaced rgba, every pixel opaque", PNG_COLOR_TYPE_RGBA, 8, true, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11,
         255, 13, 14, 15, 255}, {}, {}, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}, false},
        {"interlaced rgba, opaque but the first pixel", PNG_COLOR_TYPE_RGBA, 8, true, {1, 2, 3, 0, 5, 6, 7, 255, 9,
         10, 11, 255, 13, 14, 15, 255}, {}, {}, {1, 2, 3, 0, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = encodePng(2, 2, c.colour, c.depth, c.interlaced, c.rows, c.palette, c.trns);
        Image img;
        ASSERT_TRUE(img.loadMemory(file.data(), file.size())) << c.name;
        EXPECT_EQ(img.width, 2) << c.name;
        EXPECT_EQ(img.height, 2) << c.name;
        EXPECT_EQ(img.rgba, c.want) << c.name;
        EXPECT_EQ(img.hasAlpha, c.hasAlpha) << c.name;
    }
}

TEST(Image, DamagedPngDataIsRefusedByItsChunkChecksum) {
    std::vector<uint8_t> rows(16 * 16 * 4);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 31 % 256);
    const std::vector<uint8_t> good = encodePng(16, 16, PNG_COLOR_TYPE_RGBA, 8, false, rows);
    const size_t at = idatData(good);
    // 0 would mean that no data chunk was found, and the damage below would hit the signature
    // instead.
    ASSERT_GT(at, 0u);
    Image img;
    ASSERT_TRUE(img.loadMemory(good.data(), good.size()));

    std::vector<uint8_t> flipped = good;
    // One bit inside the compressed data changes while the stored checksum stays as it was, so the
    // two disagree.
    flipped[at + 5] ^= 0x10;
    EXPECT_FALSE(img.loadMemory(flipped.data(), flipped.size()));
    // the same damage with the chunk's checksum made to match: whatever it decodes to stays
    // within the picture's bounds
    putCrc(flipped, at);
    Image forged;
    // Either outcome is accepted, as a changed bit may or may not still inflate. If the picture
    // loads, it has to have its full 16 * 16 * 4 = 1024 bytes.
    if (forged.loadMemory(flipped.data(), flipped.size())) {
        EXPECT_EQ(forged.rgba.size(), 16u * 16 * 4);
    }
    // Cut halfway through, two bytes into the compressed data, and at byte 20, which is inside the
    // header chunk right after the width. The width of 16 checked each time is left from the good
    // load above.
    for (size_t cut : {good.size() / 2, at + 2, size_t(20)}) {
        EXPECT_FALSE(img.loadMemory(good.data(), cut)) << cut;
        EXPECT_EQ(img.width, 16);
    }
}

TEST(Image, SavingOntoAFullDiskFails) {
    // On Linux each write to this device fails for lack of space. Where it is absent or not
    // writable the test is skipped.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Image img;
    img.width = 1;
    img.height = 1;
    img.rgba = {1, 2, 3, 4};
    // Four bytes of pixels make so small a file that buffered output may hold all of it, and the
    // error then comes up only when the buffer is flushed or closed. The 64 x 64 picture below
    // repeats the check with 16384 bytes of pixels.
    EXPECT_FALSE(img.savePNG("/dev/full"));
    img.width = img.height = 64;
    img.rgba.assign(64 * 64 * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i * 7919 % 251);
    EXPECT_FALSE(img.savePNG("/dev/full"));
    EXPECT_FALSE(img.saveJPEG("/dev/full"));
    // a save never puts a file in place of a device
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    // Still a character device: a save that wrote a new file and renamed it over the path would
    // have left a regular file here.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
