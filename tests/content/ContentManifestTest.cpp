/*
 * Tests the content manifest against what depends on it: the paths written in the game's code, the
 * pattern and line syntax, the sizes that stand in for missing pictures, and the files and shaders
 * of the built pack. stringLiterals and namesContent find the paths in the code, and
 * sourceManifest parses the real list. The log sink and the texture cache's size hint are shared
 * by the whole process, so a test that sets one clears it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content/ContentManifest.h"
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/lwf/Description.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GlFixture.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "harness/TextFile.h"

using content::ContentManifest;
namespace fs = std::filesystem;

namespace {

using textfile::readText;

const std::string kSourceManifest = std::string(PEMO_SOURCE_DIR) + "/content/manifest.txt";
const std::string kPack = PEMO_DEFAULT_CONTENT_DIR;

// The string literals of C++ source as the compiler sees them: comments and character
// literals skipped, escapes decoded, adjacent literals joined.
std::vector<std::string> stringLiterals(const std::string& src) {
    std::vector<std::string> out;
    bool joinNext = false;  // only blanks since the last literal
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            // Stops on the newline, which the loop's own step then passes. joinNext is left as it
            // was, since a comment between two literals does not keep the compiler from joining
            // them.
            i = src.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            // The search starts past the opening pair, so that its star cannot also serve as the
            // closing one. The extra step below then moves from the closing star to the slash.
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        // A character literal holding a double quote must not open a string, and an escaped quote
        // must not end it early.
        if (c == '\'') {
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
            joinNext = false;
            continue;
        }
        if (c == '"') {
            std::string lit;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                // The character after a backslash is taken here, so an escaped quote does not end
                // the literal. Apart from n and t it is kept as it stands, which suits quotes and
                // backslashes.
                if (src[i] == '\\' && i + 1 < src.size()) {
                    const char e = src[++i];
                    lit += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    lit += src[i];
                }
            }
            // A path split over adjacent literals becomes one entry: snd/x/ followed by y_%d.mp3
            // gives snd/x/y_%d.mp3.
            if (joinNext && !out.empty()) out.back() += lit;
            else out.push_back(lit);
            joinNext = true;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) joinNext = false;
    }
    return out;
}

bool namesContent(const std::string& lit) {
    for (const char* prefix : {"img/", "snd/", "lwf/", "particle/", "shader/", "fonts/"})
        if (lit.rfind(prefix, 0) == 0) return true;
    // files at the pack's root (frame names and settings keys also end in ".png" or ".mp3")
    auto endsWith = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        return lit.size() > n && lit.compare(lit.size() - n, n, ext) == 0;
    };
    return lit.find('/') == std::string::npos && (endsWith(".plist") || endsWith(".lwf") || endsWith(".mp4"));
}

std::shared_ptr<ContentManifest> sourceManifest() {
    auto m = std::make_shared<ContentManifest>();
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(m->parse(readText(kSourceManifest), "manifest.txt"));
    return m;
}

}  // namespace

TEST(ContentManifest, EveryContentPathTheGameNamesIsListed) {
    // the scan itself
    const std::string sample =
        "// \"img/commented.png\"\n"
        "auto a = \"img/a_%02d.png\"; char q = '\"'; /* \"snd/no.mp3\" */\n"
        "auto b = \"snd/x/\" \"y_%d.mp3\"; auto c = \"say \\\"hi\\\"\";\n";
    // The commented paths are absent, the quote in a character literal opens nothing, the split
    // path is whole and the escaped quotes are decoded. A scan that lost its place would make the
    // check below pass or fail for the wrong reason.
    EXPECT_EQ(stringLiterals(sample), (std::vector<std::string>{"img/a_%02d.png", "snd/x/y_%d.mp3", "say \"hi\""}));

    auto manifest = sourceManifest();
    EXPECT_TRUE(manifest->errors().empty());
    std::vector<std::string> missing;
    size_t named = 0;
    for (const auto& f : fs::recursive_directory_iterator(std::string(PEMO_SOURCE_DIR) + "/Classes")) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        for (const std::string& lit : stringLiterals(readText(f.path()))) {
            if (!namesContent(lit)) continue;
            ++named;
            // Literals may be printf patterns, so they are matched against the list as patterns,
            // not looked up as paths.
            if (!manifest->containsPattern(lit))
                missing.push_back(fs::relative(f.path(), PEMO_SOURCE_DIR).string() + ": \"" + lit + "\"");
        }
    }
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << named
                                 << " content paths in the code are not in content/manifest.txt:" << list;
}

TEST(ContentManifest, PatternsExpandInOrder) {
    struct Case {
        std::string pattern;
        std::vector<std::string> paths;
    };
    // Each brace group feeds one conversion, and the last group changes fastest: {1,3}{0..1} gives
    // 1_0, 1_1, 3_0, 3_1. A doubled percent sign uses no group. The last two cases reach the ends
    // of a signed 64-bit integer, where a loop that steps past its final value would overflow.
    const Case cases[] = {
        {"img/plain.png", {"img/plain.png"}},
        {"img/f_%02d.png{1..3}", {"img/f_01.png", "img/f_02.png", "img/f_03.png"}},
        {"snd/v_%d_%d.mp3{1,3}{0..1}", {"snd/v_1_0.mp3", "snd/v_1_1.mp3", "snd/v_3_0.mp3", "snd/v_3_1.mp3"}},
        {"a/%s_%d.png{up,down}{7}", {"a/up_7.png", "a/down_7.png"}},
        {"b/m_%d.png{1..2,9}", {"b/m_1.png", "b/m_2.png", "b/m_9.png"}},
        {"c/100%%_%3d.png{5}", {"c/100%_  5.png"}},
        {"d/%d.png{9223372036854775806..9223372036854775807}", {"d/9223372036854775806.png", "d/9223372036854775807.png"}},
        {"d/%d.png{-9223372036854775808}", {"d/-9223372036854775808.png"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out;
        std::string error;
        EXPECT_TRUE(ContentManifest::expand(c.pattern, out, &error)) << c.pattern << ": " << error;
        EXPECT_EQ(out, c.paths) << c.pattern;
    }
    // Each of these must fail with a reason: among them are too few or too many groups, a range
    // that runs backwards, a value that is no number, an unsupported conversion, an empty item and
    // an unclosed brace.
    for (const char* bad : {"x_%d.png", "x_%d.png{1}{2}", "x.png{1}", "x_%d.png{3..1}", "x_%d.png{a}",
                            "x_%f.png{1}", "x_%d.png{1,}", "x_%d.png{1",
                            // ranges at and past the long's ends, and too many files in pieces
                            "x_%d.png{9223372036854775806..9223372036854775807000}",
                            "x_%d.png{-9223372036854775807..9223372036854775807}", "x_%d.png{0..99999,0..99999}",
                            "x_%d.png{99999999999999999999}"}) {
        std::vector<std::string> out;
        std::string error;
        EXPECT_FALSE(ContentManifest::expand(bad, out, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }

    // lines: kinds, sizes, derived pictures, errors that skip only their line
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
    ContentManifest m;
    EXPECT_FALSE(m.parse("picture img/p_%d.png{1..2} 30 40   # two cards\n"
                         "picture img/nosize.png\n"
                         "movie lwf/m/m.lwf 50 60 instance m_i labels breath:2.0,hi:1.5\n"
                         "sheet s/sh.plist frames f_%d.png{1..3} 10 20\n"
                         "particle particle/p.plist stars file\n"
                         "sound snd/s.mp3 0.4\n"
                         "picture img/p_1.png 1 1\n"
                         "teapot x\n",
                         "test"));
    // Taken off before the first ASSERT: that can leave the test early, and the sink would still
    // refer to logged.
    engine::setLogSink(nullptr);
    ASSERT_EQ(m.errors().size(), 3u);
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_NE(m.errors()[0].find("test:2:"), std::string::npos) << m.errors()[0];
    EXPECT_NE(m.errors()[1].find("listed twice"), std::string::npos) << m.errors()[1];
    EXPECT_NE(m.errors()[2].find("test:8:"), std::string::npos) << m.errors()[2];

    engine::Size s;
    EXPECT_TRUE(m.pictureSize("img/p_2.png", s));
    EXPECT_EQ(s, engine::Size(30, 40));
    EXPECT_TRUE(m.pictureSize("lwf/m/m_hi.png", s));  // a label's card
    EXPECT_EQ(s, engine::Size(50, 60));
    EXPECT_FALSE(m.pictureSize("lwf/m/m.lwf", s));
    EXPECT_FALSE(m.pictureSize("img/nosize.png", s));
    const ContentManifest::Entry* movie = m.find("lwf/m/m.lwf");
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->instances.size(), 1u);
    ASSERT_EQ(movie->instances[0].labels.size(), 2u);
    EXPECT_EQ(movie->instances[0].labels[1].name, "hi");
    EXPECT_FLOAT_EQ(movie->instances[0].labels[1].seconds, 1.5f);
    const ContentManifest::Entry* sheet = m.find("s/sh.plist");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frames.size(), 3u);
    // The sheet line names only the .plist; the picture beside it is derived, and must be large
    // enough for all frames without overlap.
    EXPECT_TRUE(m.pictureSize("s/sh.png", s));
    for (const auto& f : sheet->frames) {
        EXPECT_LE(f.rect.getMaxX(), s.width);
        EXPECT_LE(f.rect.getMaxY(), s.height);
        for (const auto& g : sheet->frames) {
            if (&f != &g) {
                EXPECT_FALSE(f.rect.intersectsRect(g.rect)) << f.name << " overlaps " << g.name;
            }
        }
    }
    EXPECT_TRUE(m.pictureSize("particle/p.png", s));
    EXPECT_FLOAT_EQ(m.find("snd/s.mp3")->seconds, 0.4f);

    // code patterns against the list
    const std::pair<const char*, bool> patterns[] = {
        {"img/p_%d.png", true},    {"img/p_%02d.png", false}, {"img/p_1.png", true}, {"img/p_3.png", false},
        {"img/%s.png", true},      {"img/p_", true},          {"img/q_", false},     {"lwf/m/m.lwf", true},
        {"snd/%s", true},          {"snd/s.mp3x", false},     {"img/p_%d.jpg", false},
    };
    for (const auto& p : patterns) EXPECT_EQ(m.containsPattern(p.first), p.second) << p.first;
}

TEST(ContentManifest, MissingPictureTakesTheListedSizeAndIsLoggedOnce) {
    auto m = std::make_shared<ContentManifest>();
    ASSERT_TRUE(m->parse("picture img/test_hint/card_%d.png{1..2} 123 45\n"));
    engine::TextureCache::getInstance()->setSizeHint(ContentManifest::sizeLookup(m));
    engine::resetMissingLog();
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& l) { logged.push_back(l); });

    auto* cache = engine::TextureCache::getInstance();
    engine::Texture2D* listed = cache->addImage("img/test_hint/card_2.png");
    auto* sprite = engine::Sprite::create("img/test_hint/card_2.png");
    engine::Texture2D* unlisted = cache->addImage("img/test_hint/other.png");
    engine::setLogSink(nullptr);
    engine::TextureCache::getInstance()->setSizeHint(nullptr);

    ASSERT_TRUE(listed && unlisted && sprite);
    EXPECT_TRUE(listed->isPlaceholder());
    EXPECT_EQ(listed->getContentSize(), engine::Size(123, 45));
    EXPECT_EQ(sprite->getContentSize(), engine::Size(123, 45));
    // No size is listed for this one, so the placeholder has the default 100 by 100.
    EXPECT_EQ(unlisted->getContentSize(), engine::Size(100, 100));
    // card_2.png was asked for twice, by addImage and by the sprite, but appears once.
    EXPECT_EQ(logged, (std::vector<std::string>{"missing content: img/test_hint/card_2.png",
                                                "missing content: img/test_hint/other.png"}));
    // Takes the placeholders out of the shared cache, where a later test would find them.
    cache->removeTexture(listed);
    cache->removeTexture(unlisted);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(ContentManifest, SizesPastWhatATextureHoldsAreRefusedAndAHintIsCapped) {
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
    ContentManifest m;
    // The first three lines ask for a side over 4096. The sheet's 2000 frames of 400 by 400 need
    // 320,000,000 pixels, and 4096 by 4096 holds only 16,777,216. A side of exactly 4096 is still
    // accepted.
    EXPECT_FALSE(m.parse("picture img/huge.png 1e9 1e9\n"
                         "picture img/wide.png 100000 10\n"
                         "movie lwf/h/h.lwf 5000 10\n"
                         "sheet s/big.plist frames f_%d.png{1..2000} 400 400\n"
                         "picture img/fine.png 4096 4096\n",
                         "test"));
    engine::setLogSink(nullptr);
    EXPECT_EQ(m.errors().size(), 4u);
    EXPECT_FALSE(m.contains("img/huge.png"));
    // The refused sheet line must not leave its derived picture behind either.
    EXPECT_FALSE(m.contains("s/big.png"));
    EXPECT_TRUE(m.contains("img/fine.png"));

    // a hint from elsewhere is held to 4096 a side too
    engine::TextureCache::getInstance()->setSizeHint([](const std::string&, engine::Size& out) {
        // 1e30 does not fit an int, and converting such a float is undefined, so the cap has to
        // come before the conversion to whole pixels.
        out = engine::Size(1e9f, 1e30f);
        return true;
    });
    engine::resetMissingLog();
    engine::setLogSink([](const std::string&) {});
    auto* cache = engine::TextureCache::getInstance();
    engine::Texture2D* card = cache->addImage("img/test_hint/giant.png");
    engine::setLogSink(nullptr);
    cache->setSizeHint(nullptr);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->getPixelsWide(), 4096);
    EXPECT_EQ(card->getPixelsHigh(), 4096);
    cache->removeTexture(card);
}

// The pack the build made holds what the manifest lists, in the form each kind promises.
TEST(ContentPack, HoldsEveryListedFile) {
    auto manifest = sourceManifest();
    EXPECT_EQ(readText(kPack + "/manifest.txt"), readText(kSourceManifest));
    std::vector<std::string> problems;
    // Problems are collected rather than asserted one by one, so a single run names every bad
    // file.
    auto problem = [&](const std::string& path, const std::string& what) { problems.push_back(path + ": " + what); };
    for (const auto& e : manifest->entries()) {
        const std::string file = kPack + "/" + e.path;
        if (e.kind == ContentManifest::Kind::Video) continue;
        if (!fs::is_regular_file(file)) {
            problem(e.path, "missing");
            continue;
        }
        switch (e.kind) {
            case ContentManifest::Kind::Picture: {
                engine::Image img;
                if (!img.loadFile(file)) problem(e.path, "not a picture");
                else if (img.width != int(e.size.width) || img.height != int(e.size.height))
                    problem(e.path, "is " + std::to_string(img.width) + " x " + std::to_string(img.height));
                break;
            }
            case ContentManifest::Kind::Sound:
            case ContentManifest::Kind::Music: {
                // A WAV file starts with RIFF, a four-byte length and WAVE. The path's extension
                // plays no part in this check.
                const std::string head = readText(file).substr(0, 12);
                if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
                    problem(e.path, "not WAV data");
                break;
            }
            case ContentManifest::Kind::Movie: {
                std::vector<std::string> logged;
                engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
                engine::lwf::Description d;
                const bool ok = engine::lwf::Description::load(file, d);
                engine::setLogSink(nullptr);
                // A line in the log counts as a failure even if load succeeds. The break leaves
                // the switch, so no labels are looked up in a description that did not load.
                if (!ok || !logged.empty() || d.size != e.size) {
                    problem(e.path, "does not read back" + (logged.empty() ? std::string() : ": " + logged[0]));
                    break;
                }
                for (const auto& inst : e.instances)
                    for (const auto& l : inst.labels) {
                        const auto* found = d.findInstance(inst.name) ? d.findInstance(inst.name)->findLabel(l.name) : nullptr;
                        // The seconds are compared exactly: the value has to survive writing and
                        // reading unchanged.
                        if (!found || found->seconds != l.seconds) problem(e.path, "lacks " + inst.name + "." + l.name);
                        else if (!fs::is_regular_file(kPack + "/" + found->picture))
                            problem(e.path, "label picture " + found->picture + " missing");
                    }
                break;
            }
            case ContentManifest::Kind::Sheet: {
                auto* frames = engine::SpriteFrameCache::getInstance();
                if (!frames->addSpriteFramesWithFile(file)) {
                    problem(e.path, "does not load");
                    break;
                }
                for (const auto& f : e.frames) {
                    engine::SpriteFrame* sf = frames->getSpriteFrameByName(f.name);
                    // A placeholder texture has to be ruled out as well, because a frame's
                    // rectangle can match even if the sheet's picture is missing.
                    if (!sf || !(sf->getRect() == f.rect) || sf->getTexture()->isPlaceholder())
                        problem(e.path, "frame " + f.name + " wrong");
                }
                // Frames are found by name in a shared cache, so they are dropped before the next
                // sheet, whose frames could bear the same names.
                frames->removeSpriteFrames();
                engine::AutoreleasePool::getInstance()->clear();  // no frame loop drains it here
                break;
            }
            default: break;
        }
    }
    engine::TextureCache::getInstance()->removeUnusedTextures();
    std::string list;
    for (const auto& p : problems) list += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << list;
}

// The shader sources compile and link with the engine's attribute layout.
class ContentShaders : public GlFixture {};

TEST_F(ContentShaders, CompileAndLink) {
    const std::pair<const char*, const char*> programs[] = {
        {"shader/pass.vsh", "shader/shadowMap.fsh"},
        {"shader/pass.vsh", "shader/shadowRender.fsh"},
        {"shader/pass.vsh", "shader/CSEGrass.fsh"},
        {"shader/lightningBolt.vsh", "shader/lightningBolt.fsh"},
    };
    for (const auto& p : programs) {
        std::vector<std::string> logged;
        engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
        engine::GLProgram* prog = engine::GLProgram::createWithSources(readText(kPack + "/" + p.first),
                                                                       readText(kPack + "/" + p.second));
        const bool linked = prog && prog->ensureLinked();
        engine::setLogSink(nullptr);
        EXPECT_TRUE(linked) << p.first << " + " << p.second << (logged.empty() ? "" : ": " + logged[0]);
        if (linked) {
            // A location of -1 means the linked program has no such active uniform, so 0 or more
            // shows that the shader really uses the matrix.
            EXPECT_GE(prog->getUniformLocation(engine::GLProgram::kUniformMVPMatrix), 0) << p.first;
        }
    }
    engine::GLProgram* grass = engine::GLProgram::createWithSources(readText(kPack + "/shader/pass.vsh"),
                                                                    readText(kPack + "/shader/CSEGrass.fsh"));
    ASSERT_TRUE(grass && grass->ensureLinked());
    // u_time is checked in the grass program alone; a shader that declared it without using it
    // could lose it in linking and give -1.
    EXPECT_GE(grass->getUniformLocation("u_time"), 0);
}
