/*
 * Checks the plist reader from text to use: nested values, number conversion, embedded binary
 * data, broken input, and finally sheets loaded through the sprite frame cache. Two helpers pack
 * data the opposite way to the decoders under test, so that a round trip can be compared byte by
 * byte. The last test works on shared caches and a global log sink, and therefore has to tidy up
 * after itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Plist.h"
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/TextureCache.h"
#include "engine/image/Image.h"

using namespace engine;

namespace {

// windowBits picks the wrapper: 15 gives a zlib stream, and adding 16 gives gzip. It shares its
// name with zlib's function, and the argument types decide which one a call means.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& in, int windowBits) {
    z_stream zs;
    // Zeroed allocator fields make zlib use its default memory functions.
    std::memset(&zs, 0, sizeof(zs));
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single call with Z_FINISH can write the whole
    // stream.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer from the bound to the bytes really written.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string base64(const std::vector<uint8_t>& in) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Three bytes form one 24-bit number, read out as four 6-bit digits; missing bytes count
        // as 0 and show as '='. The bytes 1, 2, 3, 4, 5 become AQIDBAU=.
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        s += A[v >> 18 & 63];
        s += A[v >> 12 & 63];
        s += i + 1 < in.size() ? A[v >> 6 & 63] : '=';
        s += i + 2 < in.size() ? A[v & 63] : '=';
        // At i = 54 the line holds 57 bytes, which are 76 characters. The break falls inside the
        // text, so the decoder has to skip white space.
        if (i % 57 == 54) s += "\n\t\t";  // wrapped the way plist editors write it
    }
    return s;
}

// The second frame leaves out offset and sourceSize, and the metadata mixes integer, real, string
// and array values.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>coin_1.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{30,20}}</string>
            <key>offset</key><string>{-1.5,2}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{34,24}</string>
        </dict>
        <key>coin_2.png</key>
        <dict>
            <key>frame</key><string>{{34,4},{30,20}}</string>
            <key>rotated</key><false/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>coins.png</string>
        <key>scale</key><real>0.5</real>
        <key>tags</key><array><string>a</string><integer>7</integer></array>
    </dict>
</dict>
</plist>)";

}  // namespace

TEST(Plist, SpriteSheetParsesIntoNestedValues) {
    PlistValue root;
    ASSERT_TRUE(parsePlist(kSheet, root));
    ASSERT_EQ(root.type, PlistValue::Type::Dict);
    const PlistValue* frames = root.find("frames");
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->dict.size(), 2u);
    const PlistValue* c1 = frames->find("coin_1.png");
    ASSERT_TRUE(c1);
    Rect r;
    // Frames and offsets are stored as strings in braces, so they need a second parse after the
    // plist itself.
    ASSERT_TRUE(parseRectText(c1->find("frame")->asString(), r));
    EXPECT_EQ(r, Rect(2, 4, 30, 20));
    Vec2 off;
    ASSERT_TRUE(parseVec2Text(c1->find("offset")->asString(), off));
    EXPECT_EQ(off, Vec2(-1.5f, 2));
    EXPECT_EQ(c1->find("rotated")->type, PlistValue::Type::Bool);
    EXPECT_TRUE(c1->find("rotated")->boolean);
    EXPECT_FALSE(frames->find("coin_2.png")->find("rotated")->boolean);
    const PlistValue* meta = root.find("metadata");
    EXPECT_EQ(meta->find("format")->type, PlistValue::Type::Integer);
    EXPECT_EQ(meta->find("format")->asFloat(), 2.0f);
    // An integer can be read both as a number and as text, whatever its stored type.
    EXPECT_EQ(meta->find("format")->asString(), "2");
    EXPECT_EQ(meta->find("scale")->asFloat(), 0.5f);
    EXPECT_EQ(meta->find("textureFileName")->asString(), "coins.png");
    const PlistValue* tags = meta->find("tags");
    ASSERT_EQ(tags->array.size(), 2u);
    EXPECT_EQ(tags->array[1].asFloat(), 7.0f);
    EXPECT_EQ(root.find("nope"), nullptr);
    EXPECT_EQ(tags->find("a"), nullptr);  // not a dict
}

TEST(Plist, ParticleTextureDataIsBase64GzipOfAPng) {
    Image png;
    png.width = 2;
    png.height = 2;
    png.rgba = {255, 255, 255, 255, 255, 0, 0, 128, 0, 255, 0, 64, 0, 0, 0, 0};
    const std::string path = "/tmp/pemo_plist_particle.png";
    ASSERT_TRUE(png.savePNG(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // 4096 bytes are ample for a 2 by 2 picture; the vector is then cut to the count that fread
    // returned.
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::remove(path.c_str());

    // The image travels as PNG, then gzip (15 + 16), then base64 in a string element, while the
    // raw key uses a data element, which the parser decodes itself.
    const std::string xml = "<plist version=\"1.0\"><dict>"
                            "<key>maxParticles</key><real>120</real>"
                            "<key>textureFileName</key><string>fire.png</string>"
                            "<key>textureImageData</key><string>" + base64(deflate(bytes, 15 + 16)) + "</string>"
                            "<key>raw</key><data>" + base64({1, 2, 3, 4, 5}) + "</data>"
                            "</dict></plist>";
    PlistValue root;
    ASSERT_TRUE(parsePlist(xml, root));
    EXPECT_EQ(root.find("maxParticles")->asFloat(), 120.0f);
    EXPECT_EQ(root.find("raw")->data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    std::vector<uint8_t> packed, unpacked;
    // The parser leaves the string as it is, so base64 and gzip are undone here, in the reverse
    // order of packing.
    ASSERT_TRUE(base64Decode(root.find("textureImageData")->asString(), packed));
    ASSERT_TRUE(gunzip(packed, unpacked));
    EXPECT_EQ(unpacked, bytes);
    Image back;
    ASSERT_TRUE(back.loadMemory(unpacked.data(), unpacked.size()));
    EXPECT_EQ(back.rgba, png.rgba);
}

TEST(Plist, GunzipTakesZlibTooAndRejectsBrokenStreams) {
    std::vector<uint8_t> text(5000);
    // Repeats four letters, shifted by one after every 1000 bytes. That packs very small, so
    // gunzip must produce far more bytes than it is given.
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("pemo"[i % 4] + i / 1000);
    std::vector<uint8_t> out;
    ASSERT_TRUE(gunzip(deflate(text, 15), out));
    EXPECT_EQ(out, text);
    std::vector<uint8_t> gz = deflate(text, 31);
    // Half a stream has a valid start but no end, so the failure shows only after some output has
    // been possible.
    gz.resize(gz.size() / 2);
    EXPECT_FALSE(gunzip(gz, out));
    // The buffer still held the earlier text, so a failure must empty it and not leave old or
    // partial data.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(gunzip({1, 2, 3, 4}, out));
    EXPECT_FALSE(gunzip({}, out));
}

TEST(Plist, MalformedDocumentsAndTextsAreRejected) {
    PlistValue v;
    // In turn: empty text, a key without a value, a value without a key, a number with a letter,
    // characters outside base64, unclosed tags, and a plist with nothing in it.
    for (const char* bad : {"", "<plist><dict><key>a</key></dict></plist>", "<plist><dict><string>x</string></dict></plist>",
                            "<plist><dict><key>a</key><integer>x1</integer></dict></plist>",
                            "<plist><data>@@@</data></plist>", "<plist><dict>", "<plist></plist>"})
        EXPECT_FALSE(parsePlist(bad, v)) << bad;
    ASSERT_TRUE(parsePlist("<plist><array><integer>-3</integer><date>2014-01-01T00:00:00Z</date></array></plist>", v));
    EXPECT_EQ(v.array[0].asFloat(), -3.0f);
    // A date is kept as its text.
    EXPECT_EQ(v.array[1].asString(), "2014-01-01T00:00:00Z");

    // numbers past an int's (or a float's) range convert to its nearest end
    ASSERT_TRUE(parsePlist("<plist><array><real>1e30</real><integer>-1e300</integer><real>nan</real>"
                           "<string>4e9</string><real>1e300</real></array></plist>", v));
    EXPECT_EQ(v.array[0].asInt(), INT_MAX);
    // Limited twice: the parsed integer stops at the lowest long long, as the text further down
    // shows, and asInt then stops at INT_MIN.
    EXPECT_EQ(v.array[1].asInt(), INT_MIN);
    // NaN has no nearest end and becomes 0.
    EXPECT_EQ(v.array[2].asInt(), 0);
    // A string element converts like a number, with the same limit.
    EXPECT_EQ(v.array[3].asInt(), INT_MAX);
    EXPECT_EQ(v.array[4].asFloat(), HUGE_VALF);
    EXPECT_EQ(v.array[1].asString(), std::to_string(LLONG_MIN));

    // Spaces, signs and exponents are accepted; a wrong number of values, missing braces and
    // letters are not.
    struct VecCase { const char* text; bool ok; Vec2 want; } vecs[] = {
        {"{1,2}", true, {1, 2}}, {" { -3.5 , 4e1 } ", true, {-3.5f, 40}}, {"{1}", false, {}}, {"{1,2,3}", false, {}},
        {"1,2", false, {}}, {"{1,2", false, {}}, {"{a,b}", false, {}}};
    for (const VecCase& c : vecs) {
        Vec2 got;
        EXPECT_EQ(parseVec2Text(c.text, got), c.ok) << c.text;
        // The result is compared only for accepted texts; nothing is expected of it after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(got, c.want) << c.text;
        }
    }
    Rect r;
    EXPECT_TRUE(parseRectText("{{0, 0}, {64.5, 32}}", r));
    EXPECT_EQ(r, Rect(0, 0, 64.5f, 32));
    // The size has one number instead of two, so the whole rectangle is refused.
    EXPECT_FALSE(parseRectText("{{0,0},{64}}", r));
    EXPECT_FALSE(parseRectText("", r));
}

TEST(Plist, ASheetOfAFormatOutsideTheKnownOnesIsRefused) {
    char tmpl[] = "/tmp/pemo_sheet_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    // Writes a sheet with one frame named after the file, so the cache can later be asked whether
    // that particular sheet left anything behind.
    auto sheet = [&](const std::string& name, const std::string& format) {
        const std::string path = dir + "/" + name + ".plist";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(path) << "<plist><dict><key>frames</key><dict><key>" + name +
                                   ".png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>"
                                   "<key>metadata</key><dict><key>format</key>" + format + "</dict></dict></plist>";
        return path;
    };
    engine::setLogSink([](const std::string&) {});
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache->addSpriteFramesWithFile(sheet("good", "<integer>2</integer>")));
    EXPECT_NE(cache->getSpriteFrameByName("good.png"), nullptr);
    // The first two lie outside an int's range, the second by just one. NaN would read as 0
    // through asInt, yet it must be refused too, and 4 is a plain number outside the accepted
    // formats.
    for (const char* format : {"<real>1e30</real>", "<integer>-2147483649</integer>", "<real>nan</real>",
                               "<integer>4</integer>"})
        EXPECT_FALSE(cache->addSpriteFramesWithFile(sheet("bad", format))) << format;
    // A refused sheet must not leave its frame in the cache.
    EXPECT_EQ(cache->getSpriteFrameByName("bad.png"), nullptr);
    engine::setLogSink(nullptr);
    // The pool is emptied first, because objects it still holds count as used. Frames go before
    // textures, since a frame can keep its texture in use.
    AutoreleasePool::getInstance()->clear();
    cache->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
    std::filesystem::remove_all(dir);
}
