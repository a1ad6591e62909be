/*
 * Runs particle emitters described by plist files through whole frames and checks how many
 * particles live, where they are drawn and with what texture and blend. Each test writes a plist
 * into a temporary directory, creates a system from it, puts it in the scene and steps frames.
 * Counts are then read from the system itself, while positions come from quads that a recording
 * render backend collects when the scene is drawn. Drawing is separate from stepping, so a test
 * can move nodes and look again without time passing. The random seed, log sink and backend are
 * shared engine state, set up before a test and put back after it.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineFixture.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

using engine::ParticleSystemQuad;
using engine::Vec2;

namespace {

// Stands in for the real renderer output. The records are built from the commands as they arrive,
// so tests can inspect them after the frame has ended.
class CaptureBackend : public engine::RenderBackend {
public:
    void draw(const engine::DrawCommand& c) override { batches.emplace_back(c); }
    std::vector<engine::DrawRecord> batches;
};

// Packs three bytes into a 24-bit value and emits it as four 6-bit indexes into t. A short tail is
// padded: "Ma" is 0x4D 0x61, giving v = 0x4D6100, indexes 19, 22 and 4, and so "TWE=". Empty input
// gives an empty string.
std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // The uint8_t cast comes first because a plain char may be signed: a byte such as 0x89,
        // which starts every PNG, would otherwise sign-extend and spill ones over the upper bits
        // of v.
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

// Compresses in a single deflate call, which works only because the output buffer is sized
// beforehand for the worst case; there is no loop to supply more room.
std::string gzip(const std::string& in) {
    z_stream z{};
    // A window size of 31 is 15, the largest window, plus 16, which tells zlib to write a gzip
    // header and trailer instead of the zlib ones.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, since the bound depends on the settings given to
    // deflateInit2.
    std::string out(deflateBound(&z, uLong(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes really written. total_out is read here, before deflateEnd gives
    // up the stream state.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// 2 x 2 opaque red picture as PNG bytes.
std::string redPng() {
    const uint8_t px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    std::string out;
    // The writer may deliver the file in several pieces, so the callback appends. The lambda
    // captures nothing, as it must convert to a plain function pointer, and reaches the string
    // through ctx. The final 8 is the row stride: 2 pixels of 4 bytes.
    stbi_write_png_to_func([](void* ctx, void* d, int n) { static_cast<std::string*>(ctx)->append((char*)d, size_t(n)); },
                           &out, 2, 2, 4, px, 8);
    return out;
}

// The mean of the four corners is the same whatever the quad's rotation or size, so it can be
// compared directly with an expected particle position.
Vec2 centre(const engine::Quad& q) {
    return Vec2((q.bl.x + q.br.x + q.tl.x + q.tr.x) / 4, (q.bl.y + q.br.y + q.tl.y + q.tr.y) / 4);
}

}  // namespace

class ParticleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char tmpl[] = "/tmp/pemo_particles_XXXXXX";
        // mkdtemp replaces the X characters in place, so tmpl has to be a writable array and holds
        // the real path only after this call.
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        auto b = std::make_unique<CaptureBackend>();
        // The raw pointer is taken before ownership moves to the renderer. It is good only while
        // that backend stays installed, which TearDown ends.
        capture = b.get();
        engine::Renderer::setBackend(std::move(b));
        // A fixed seed makes the variances repeat from run to run, so limits on counts and
        // distances cannot fail by chance.
        ParticleSystemQuad::setSeed(1234);
    }
    void TearDown() override {
        // Sinks set by the tests capture local variables by reference, so none may stay installed
        // once a test has returned.
        engine::setLogSink(nullptr);
        ParticleSystemQuad::clearSeed();
        EngineFixture::TearDown();
        engine::Renderer::setBackend(nullptr);
        std::filesystem::remove_all(dir);
    }

    // An emitter plist: a still, long-lived, gravity-mode emitter unless the keys say otherwise
    // (values as plist XML, e.g. "<real>2</real>").
    std::string emitter(const std::string& name, std::map<std::string, std::string> keys) {
        const std::map<std::string, std::string> base = {
            {"maxParticles", "<integer>100</integer>"}, {"duration", "<real>-1</real>"},
            {"emitterType", "<integer>0</integer>"},    {"angle", "<real>90</real>"},
            {"particleLifespan", "<real>10</real>"},    {"startParticleSize", "<real>10</real>"},
            {"finishParticleSize", "<real>-1</real>"},  {"startColorRed", "<real>1</real>"},
            {"startColorGreen", "<real>1</real>"},      {"startColorBlue", "<real>1</real>"},
            {"startColorAlpha", "<real>1</real>"},      {"finishColorRed", "<real>1</real>"},
            {"finishColorGreen", "<real>1</real>"},     {"finishColorBlue", "<real>1</real>"},
            {"finishColorAlpha", "<real>1</real>"},     {"blendFuncSource", "<integer>770</integer>"},
            {"blendFuncDestination", "<integer>771</integer>"},
        };
        // insert leaves existing keys alone, so a value given by the caller wins over the default
        // of the same name. That is why keys is taken by value and filled up from base, not the
        // other way round.
        for (const auto& kv : base) keys.insert(kv);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& kv : keys) xml += "<key>" + kv.first + "</key>" + kv.second + "\n";
        xml += "</dict>\n</plist>\n";
        const std::string path = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the path reaches create. Using a name again overwrites the earlier file.
        std::ofstream(path) << xml;
        return path;
    }
    // to_string writes six decimals, so 0.5 becomes 0.500000. Tests that need inf, nan or
    // exponents spell out the XML themselves.
    static std::string real(float v) { return "<real>" + std::to_string(v) + "</real>"; }

    // Quads drawn for the whole scene this frame.
    std::vector<engine::DrawRecord> draw() {
        // Earlier records are dropped first, so the result holds this draw alone. The scene is
        // visited without a call to frame(), hence particles neither age nor get added between a
        // test's last step and its look at the quads.
        capture->batches.clear();
        engine::Renderer* r = engine::Renderer::getInstance();
        r->beginFrame(1024, 768, engine::Rect(0, 0, 1024, 768));
        scene->visit(r, engine::AffineTransform::IDENTITY);
        r->endFrame();
        return capture->batches;
    }

    // Holds the plists and pictures of one test and is deleted with everything in it by TearDown.
    std::string dir;
    CaptureBackend* capture = nullptr;
};

// A frame lasts 1/60 s, so 60 particles per second means one per frame.
TEST_F(ParticleTest, EmitsAtItsRateOnlyWhileOnStage) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> keys;
        int frames, expected;
    };
    // Without an emissionRate the rate follows from the other two keys: 30 / 0.5 = 60 per second,
    // again 5 in 5 frames. In the last case 600 per second would make 50 in 5 frames, but the
    // capacity stops it at 20.
    const Case cases[] = {
        {"emissionRate 60", {{"emissionRate", real(60)}}, 5, 5},
        {"no rate: maxParticles / particleLifespan", {{"maxParticles", "<integer>30</integer>"}, {"particleLifespan", real(0.5f)}}, 5, 5},
        {"capped by maxParticles", {{"emissionRate", real(600)}, {"maxParticles", "<integer>20</integer>"}}, 5, 20},
    };
    for (const Case& c : cases) {
        ParticleSystemQuad* ps = ParticleSystemQuad::create(emitter("rate.plist", c.keys));
        // No parent holds the system during the first five frames, so this reference keeps it
        // alive until the release below.
        ps->retain();
        frame(5);
        EXPECT_EQ(ps->getParticleCount(), 0) << c.what << ": emitted off stage";
        scene->addChild(ps);
        frame(c.frames);
        EXPECT_EQ(ps->getParticleCount(), c.expected) << c.what;
        EXPECT_TRUE(ps->isActive()) << c.what;
        ps->removeFromParent();
        ps->release();
    }
}

TEST_F(ParticleTest, FinishesAfterDurationAndLifeThenRemovesItself) {
    const std::string file =
        emitter("short.plist", {{"duration", real(0.5f)}, {"particleLifespan", real(0.25f)}, {"emissionRate", real(60)}});
    ParticleSystemQuad* removed = ParticleSystemQuad::create(file);
    ParticleSystemQuad* kept = ParticleSystemQuad::create(file);
    removed->setAutoRemoveOnFinish(true);
    // The system takes itself out of the scene during the loop, yet is still asked for its parent
    // and count afterwards. The extra reference keeps it valid; kept needs none because the scene
    // goes on holding it.
    removed->retain();
    scene->addChild(removed);
    scene->addChild(kept);
    int stoppedAt = -1, goneAt = -1, most = 0;
    // Stops as soon as the system has left the scene, with 120 frames, or 2 s, as the limit if it
    // never does. Both marks start at -1 and record the first frame in which the change is seen.
    for (int f = 1; f <= 120 && goneAt < 0; ++f) {
        frame();
        most = std::max(most, removed->getParticleCount());
        if (stoppedAt < 0 && !removed->isActive()) stoppedAt = f;
        if (!removed->getParent()) goneAt = f;
    }
    EXPECT_NEAR(stoppedAt, 30, 1);        // 0.5 s
    EXPECT_NEAR(goneAt, 30 + 15, 2);      // and the last particle's 0.25 s
    EXPECT_EQ(most, 15);                  // 60 per second living 0.25 s
    EXPECT_EQ(removed->getParticleCount(), 0);
    EXPECT_EQ(kept->getParent(), scene);  // without auto-removal it stays, empty
    EXPECT_EQ(kept->getParticleCount(), 0);
    EXPECT_FALSE(kept->isActive());
    removed->release();

    kept->resetSystem();
    EXPECT_TRUE(kept->isActive());
    frame(3);
    EXPECT_EQ(kept->getParticleCount(), 3);
    // The oldest particle is now 3 frames old and lives 15. After 5 more frames all three are
    // still there; after another 20 even the youngest is past its life.
    kept->stopSystem();  // live particles play out, none are added
    frame(5);
    EXPECT_EQ(kept->getParticleCount(), 3);
    frame(20);
    EXPECT_EQ(kept->getParticleCount(), 0);
}

TEST_F(ParticleTest, StaysWithinItsReachAndDrawsInOneBatch) {
    engine::Image tex;
    // 4 x 4 pixels of 4 bytes make the 64 bytes, all 255: opaque white. The picture is saved next
    // to the plist, which names it without a directory.
    tex.width = tex.height = 4;
    tex.rgba.assign(64, 255);
    ASSERT_TRUE(tex.savePNG(dir + "/dot.png"));
    struct Case {
        const char* what;
        std::map<std::string, std::string> keys;
        float minReach, maxReach;  // distance of particle centres from the emitter
        float maxY;                // highest centre relative to the emitter
    };
    // The limits follow from the motion over a 1 s life. Speed 100 covers at most 100 points.
    // Gravity of -200 gives 0.5 * 200 * 1 = 100 points down, plus up to 20 sideways from the start
    // position, and never up. In radius mode equal minimum and maximum radii hold the particles at
    // 80 while they circle.
    const Case cases[] = {
        {"gravity mode, all directions",
         {{"speed", real(100)}, {"angleVariance", real(180)}, {"particleLifespan", real(1)}}, 0, 100, 100},
        {"gravity pulls down",
         {{"gravityy", real(-200)}, {"sourcePositionVariancex", real(20)}, {"particleLifespan", real(1)}}, 0, 20 + 100, 0.01f},
        {"radius mode on a circle",
         {{"emitterType", "<integer>1</integer>"}, {"maxRadius", real(80)}, {"minRadius", real(80)},
          {"rotatePerSecond", real(90)}, {"angleVariance", real(180)}},
         79.9f, 80.1f, 80.1f},
    };
    const Vec2 at(300, 400);
    for (const Case& c : cases) {
        auto keys = c.keys;
        keys["textureFileName"] = "<string>dot.png</string>";
        keys["blendFuncDestination"] = "<integer>1</integer>";
        keys["emissionRate"] = real(100);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(emitter("reach.plist", keys));
        ps->setPosition(at);
        scene->addChild(ps);
        float nearest = 1e9f, farthest = 0, highest = -1e9f;
        // 55 frames are about 0.92 s, just short of the 1 s life, so the fastest particles come
        // close to the limit and the check for more than half of maxReach has something to
        // measure.
        for (int f = 0; f < 55; ++f) {
            frame();
            const auto batches = draw();
            ASSERT_EQ(batches.size(), 1u) << c.what;
            const engine::DrawRecord& b = batches[0];
            EXPECT_EQ(int(b.quads.size()), ps->getParticleCount()) << c.what;
            ASSERT_TRUE(b.texture && !b.texture->isPlaceholder()) << c.what;
            // (SRC_ALPHA, ONE) on a premultiplied texture: drawn as (ONE, ONE)
            EXPECT_EQ(b.blend, (engine::BlendFunc{0x0001, 0x0001})) << c.what;
            for (const auto& q : b.quads) {
                const Vec2 d = centre(q) - at;
                nearest = std::min(nearest, d.length());
                farthest = std::max(farthest, d.length());
                highest = std::max(highest, d.y);
                // Compares opposite corners, whose distance is the side times the square root of 2
                // at any rotation: about 14.14 for size 10.
                EXPECT_NEAR(Vec2(q.bl.x, q.bl.y).distance(Vec2(q.tr.x, q.tr.y)), 10 * std::sqrt(2.0f), 0.01f) << c.what;  // size 10
            }
        }
        EXPECT_GE(nearest, c.minReach) << c.what;
        EXPECT_LE(farthest, c.maxReach) << c.what;
        EXPECT_GT(farthest, c.maxReach * 0.5f) << c.what << ": particles barely moved";
        EXPECT_LE(highest, c.maxY) << c.what;
        ps->removeFromParent();
    }
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

TEST_F(ParticleTest, PositionTypeDecidesWhatParticlesFollow) {
    struct Case {
        ParticleSystemQuad::PositionType type;
        Vec2 expected;  // where the still particles are drawn once system and parent moved
    };
    // Particles are born at parent 100 + system 50 = 150. Then the system moves to 150 and the
    // parent to 300: FREE stays at 150, RELATIVE gives 300 + 50 = 350, GROUPED gives 300 + 150 =
    // 450.
    const Case cases[] = {
        {ParticleSystemQuad::PositionType::FREE, Vec2(150, 100)},      // where they were born
        {ParticleSystemQuad::PositionType::RELATIVE, Vec2(350, 100)},  // with the parent only
        {ParticleSystemQuad::PositionType::GROUPED, Vec2(450, 100)},   // with the system
    };
    for (const Case& c : cases) {
        engine::Node* parent = engine::Node::create();
        parent->setPosition(100, 100);
        scene->addChild(parent);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(emitter("still.plist", {{"emissionRate", real(60)}}));
        EXPECT_EQ(ps->getPositionType(), ParticleSystemQuad::PositionType::FREE);
        ps->setPositionType(c.type);
        ps->setPosition(50, 0);
        parent->addChild(ps);
        frame(3);
        ps->setPosition(150, 0);
        parent->setPosition(300, 100);
        // Draws without another frame, so the particles seen are the three born before the move; a
        // newly emitted one would start at the new place and break the count and the FREE and
        // RELATIVE positions.
        const auto batches = draw();
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0].quads.size(), 3u);
        for (const auto& q : batches[0].quads) {
            EXPECT_NEAR(centre(q).x, c.expected.x, 0.01f) << int(c.type);
            EXPECT_NEAR(centre(q).y, c.expected.y, 0.01f) << int(c.type);
        }
        parent->removeFromParent();
    }
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    const std::string file = emitter("seeded.plist", {{"speed", real(50)}, {"speedVariance", real(40)},
                                                      {"angleVariance", real(180)}, {"emissionRate", real(60)}});
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        // Seeding again in each run restarts the random sequence; without it the second run would
        // continue where the first left off.
        ParticleSystemQuad::setSeed(99);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(file);
        scene->addChild(ps);
        frame(10);
        std::vector<float> xs;
        const auto batches = draw();
        for (const auto& q : batches.at(0).quads) xs.push_back(centre(q).x);
        runs.push_back(xs);
        // Taken out before the next run, so that the first batch of that run belongs to its own
        // system.
        ps->removeFromParent();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Looks for two neighbours that differ. Without this, equal runs would prove nothing if every
    // particle had the same x.
    EXPECT_NE(std::adjacent_find(runs[0].begin(), runs[0].end(), std::not_equal_to<float>()), runs[0].end());
}

TEST_F(ParticleTest, EmbeddedTextureIsDecoded) {
    // The same picture comes once compressed and once as bare PNG bytes, so the loader has to tell
    // the two apart.
    const std::pair<const char*, std::string> cases[] = {
        {"base64 gzip PNG", base64(gzip(redPng()))},
        {"base64 PNG", base64(redPng())},
    };
    for (const auto& c : cases) {
        std::vector<std::string> logged;
        engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
        // The named file does not exist, so a real 2 x 2 texture can come only from the embedded
        // data. The sink also shows that no complaint about the missing name is logged when the
        // data serves.
        ParticleSystemQuad* ps = ParticleSystemQuad::create(emitter(
            "embedded.plist", {{"textureFileName", "<string>not_there.png</string>"},
                               {"textureImageData", "<string>" + c.second + "</string>"}}));
        engine::setLogSink(nullptr);
        engine::Texture2D* t = ps->getTexture();
        ASSERT_TRUE(t) << c.first;
        EXPECT_FALSE(t->isPlaceholder()) << c.first;
        ASSERT_EQ(t->getPixelsWide(), 2) << c.first;
        ASSERT_EQ(t->getPixelsHigh(), 2) << c.first;
        EXPECT_EQ(t->image().rgba[0], 255) << c.first;
        EXPECT_EQ(t->image().rgba[1], 0) << c.first;
        EXPECT_EQ(t->image().rgba[3], 255) << c.first;
        // logged[0] is evaluated only when the expectation fails, that is, when there is at least
        // one entry.
        EXPECT_TRUE(logged.empty()) << c.first << ": " << logged[0];
    }
}

TEST_F(ParticleTest, MissingFileLogsOnceAndFinishesAtOnce) {
    // Missing files are reported once each, so the record is cleared to make the single expected
    // line independent of what ran before.
    engine::resetMissingLog();
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& l) { logged.push_back(l); });
    const std::string path = dir + "/none.plist";
    ParticleSystemQuad* a = ParticleSystemQuad::create(path);
    ParticleSystemQuad* b = ParticleSystemQuad::create(path);
    engine::setLogSink(nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{"missing content: " + path});
    EXPECT_FALSE(a->isActive());
    // Only a asks for removal: it must be gone after one frame, while b stays in the scene with no
    // particles and draws nothing.
    a->setAutoRemoveOnFinish(true);
    a->retain();
    scene->addChild(a);
    scene->addChild(b);
    frame();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParticleCount(), 0);
    EXPECT_TRUE(draw().empty());
    a->release();
}

// Feeds numbers that are huge, negative, infinite or not numbers and checks that what the system
// keeps is finite and bounded. Running frames afterwards matters as much as the getters: an
// emission loop driven by such a rate could otherwise run almost without end.
TEST_F(ParticleTest, DamagedValuesAreReadIntoASaneRangeAndAnUpdateEndsQuickly) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> keys;
        int total;  // capacity the system reads
        int atMostAfterAFrame;
    };
    // Capacity is held between 0 and 10000, so 1e8 and 1e30 read as 10000, while -5 and nan read
    // as 0. With no life, nothing is left after a frame even at an infinite rate.
    const Case cases[] = {
        {"huge rate, no life", {{"emissionRate", "<real>1e10</real>"}, {"particleLifespan", "<real>0</real>"}}, 100, 0},
        {"infinite rate, no life", {{"emissionRate", "<real>inf</real>"}, {"particleLifespan", "<real>0</real>"}}, 100, 0},
        {"huge rate", {{"emissionRate", "<real>1e30</real>"}}, 100, 100},
        {"huge count", {{"maxParticles", "<real>1e8</real>"}, {"emissionRate", "<real>1e9</real>"}}, 10000, 10000},
        {"count past int", {{"maxParticles", "<real>1e30</real>"}}, 10000, 10000},
        {"negative count", {{"maxParticles", "<integer>-5</integer>"}}, 0, 0},
        {"not a number", {{"maxParticles", "<real>nan</real>"}, {"emissionRate", "<real>nan</real>"},
                          {"particleLifespan", "<real>nan</real>"}, {"duration", "<real>nan</real>"}}, 0, 0},
        {"blend and type past int", {{"blendFuncSource", "<real>1e20</real>"}, {"blendFuncDestination",
                                     "<integer>-1</integer>"}, {"emitterType", "<real>-1e30</real>"}}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemQuad* p = ParticleSystemQuad::create(emitter("damaged.plist", c.keys));
        EXPECT_EQ(p->getTotalParticles(), c.total);
        EXPECT_TRUE(std::isfinite(p->getEmissionRate()));
        EXPECT_GE(p->getEmissionRate(), 0);
        EXPECT_TRUE(std::isfinite(p->getLife()));
        EXPECT_GE(p->getLife(), 0);
        EXPECT_EQ(p->getEmitterMode(), ParticleSystemQuad::Mode::GRAVITY);
        // Picks its row by the text of the label, so renaming that row would silently skip these
        // two checks.
        if (std::string(c.what) == "blend and type past int") {
            EXPECT_EQ(p->getBlendFunc().src, engine::BlendFunc::ADDITIVE.src);
            EXPECT_EQ(p->getBlendFunc().dst, engine::BlendFunc::ADDITIVE.dst);
        }
        scene->addChild(p);
        frame();
        frame();
        EXPECT_LE(p->getParticleCount(), c.atMostAfterAFrame);
        p->removeFromParent();
    }
}
