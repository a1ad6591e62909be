// The washing and bottling minigames as the child sees them: drawn by GL offscreen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MinigameStage.h"
#include "harness/FramePixels.h"
#include "harness/GlStage.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "engine/renderer/Renderer.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame3/minigame_3_obj.h"
#include "minigames/minigame4/minigame_4_bottle.h"
#include "minigames/minigame4/minigame_4_main.h"

using namespace minigamestage;
using engine::Vec2;

namespace {

const float W = 1024, H = 768;

using framepixels::pixel;
using framepixels::Rgba;
using framepixels::same;

// The label ink, allowing for the blend of a glyph's antialiased edge.
bool ink(Rgba c) { return std::abs(c.r - 51) + std::abs(c.g - 98) + std::abs(c.b - 130) <= 30; }

std::string show(Rgba c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

engine::Image contentPicture(const std::string& path) {
    engine::Image img;
    EXPECT_TRUE(img.loadFile(GameHarness::defaultContentDir() + "/" + path)) << path;
    return img;
}

// The frame as a PNG in $PEMO_PICTURES, when set, to look at.
void keep(const engine::Image& frame, const char* name) {
    if (const char* dir = std::getenv("PEMO_PICTURES")) frame.savePNG(std::string(dir) + "/" + name);
}

minigame_3_obj* plate() { return minigame_3_main::sharedminigame_3_main()->plate; }

bool plateInPlace() {
    minigame_3_obj* p = minigame_3_main::sharedminigame_3_main() ? plate() : nullptr;
    return p && p->getNumberOfRunningActions() == 0;
}

// Minigame 3 on stage with its first plate in place.
void enterWithAPlate(GameHarness& h) {
    ASSERT_GE(enter<minigame_3_main>(h), 0);
    ASSERT_TRUE(runUntil(h, plateInPlace, 3));
}

// A stroke along plate row y from x0 to x1 (plate points), a move every `step` points.
std::vector<Vec2> stroke(float y, float x0, float x1, float step) {
    const Vec2 corner(W / 2 - 276, H / 2 - 276);
    std::vector<Vec2> out;
    for (float x = x0; x <= x1 + 0.01f; x += step) out.push_back(corner + Vec2(x, y));
    return out;
}

}  // namespace

TEST(MinigamePicture, RubbingErasesTheDirtAlongTheFingersPathOnly) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    GlStage stage;
    GameHarness& h = stage.h;
    ASSERT_NO_FATAL_FAILURE(enterWithAPlate(h));
    engine::Texture2D* dirt = plate()->dirtTexture->getTexture();
    engine::Image before, after;
    ASSERT_TRUE(engine::Renderer::backend()->readTexture(dirt, before));
    ASSERT_EQ(before.width, 552);

    rub(h, stroke(276, 40, 300, 20));  // the row between the checkpoints of every variant
    ASSERT_LT(plate()->wipedCount, 4);
    ASSERT_TRUE(engine::Renderer::backend()->readTexture(dirt, after));
    for (float x = 40; x <= 300; x += 10) {
        SCOPED_TRACE("x " + std::to_string(x));
        EXPECT_EQ(pixel(before, x, 276).a, 255);
        EXPECT_EQ(pixel(after, x, 276).a, 0);  // rubbed off along the path
        for (float y : {276.0f - 150, 276.0f + 150}) EXPECT_EQ(pixel(after, x, y).a, 255) << y;  // kept beside it
    }
    EXPECT_EQ(pixel(after, 500, 276).a, 255);  // beyond its end
}

TEST(MinigamePicture, AHalfWipedPlateShowsThePlateWhereRubbedAndTheDirtElsewhere) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    GlStage stage;
    GameHarness& h = stage.h;
    ASSERT_NO_FATAL_FAILURE(enterWithAPlate(h));
    // strokes over the left half; the checkpoints at x 280 stay untouched, so it stays dirty
    for (float y = 20; y <= 540; y += 40) rub(h, stroke(y, 10, 230, 15));
    ASSERT_LT(plate()->wipedCount, 4);
    h.frames(1);
    engine::Image frame;
    ASSERT_TRUE(engine::Renderer::backend()->readPixels(frame));
    keep(frame, "minigame3_half_wiped.png");

    const engine::Image platePicture = contentPicture("img/mini_game/vorlin_mini03_obj01.png");
    char dirtPath[64];
    std::snprintf(dirtPath, sizeof dirtPath, "img/mini_game/vorlin_mini03_dirt_%d.png", plate()->dirtVariant + 1);
    const engine::Image dirtPicture = contentPicture(dirtPath);
    const Vec2 corner(W / 2 - 276, H / 2 - 276);
    int wiped = 0, dirty = 0, samples = 0;
    for (float y = 60; y <= 500; y += 40) {
        for (float x : {30.0f, 100.0f, 170.0f}) {  // on the strokes' rows and between them
            ++samples;
            wiped += same(pixel(frame, corner.x + x, corner.y + y), pixel(platePicture, x, y));
        }
        for (float x : {420.0f, 480.0f, 530.0f}) {
            const Rgba got = pixel(frame, corner.x + x, corner.y + y), want = pixel(dirtPicture, x, y);
            dirty += same(got, want);
            EXPECT_TRUE(same(got, want)) << "dirt at (" << x << ", " << y << "): " << show(got) << " not " << show(want);
        }
    }
    EXPECT_EQ(wiped, samples);
    EXPECT_EQ(dirty, samples);
}

TEST(MinigamePicture, ACappedBottleShowsItsFractionInInk) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    GlStage stage;
    GameHarness& h = stage.h;
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    minigame_4_main* line = minigame_4_main::sharedminigame_4_main();
    minigame_4_bottle* b = nullptr;
    ASSERT_TRUE(runUntil(
        h,
        [&] {
            for (minigame_4_bottle* c : childrenOf<minigame_4_bottle>(line))
                if (line->isSpinning == 0 && line->atTap(c->getPositionX())) b = c;
            return b != nullptr;
        },
        12));
    h.touchDown(0, 200, 600);
    h.frames(42);  // half full: 5/10, then 1/2
    h.touchUp(0, 200, 600);
    ASSERT_TRUE(runUntil(h, [&] { return line->isSpinning == 0 && line->atCap(b->getPositionX()); }, 4.2));
    h.step(0.6);
    ASSERT_NE(b->numLabel, nullptr);
    ASSERT_EQ(b->numLabel->getString(), "1");
    ASSERT_EQ(b->denLabel->getString(), "2");
    engine::Image frame;
    ASSERT_TRUE(engine::Renderer::backend()->readPixels(frame));
    keep(frame, "minigame4_capped_bottle.png");

    // ink where each label is drawn, none at the same place on the bottle under the tap
    auto inkIn = [&](const engine::Rect& box) {
        int n = 0;
        for (float y = box.getMinY(); y < box.getMaxY(); ++y)
            for (float x = box.getMinX(); x < box.getMaxX(); ++x) n += ink(pixel(frame, x, y));
        return n;
    };
    auto onScreen = [&](engine::Node* n) {
        const engine::Rect r = n->getBoundingBox();
        const Vec2 o = b->convertToWorldSpace(r.origin);
        return engine::Rect(o.x, o.y, r.size.width, r.size.height);
    };
    const engine::Rect top = onScreen(b->numLabel), bottom = onScreen(b->denLabel);
    EXPECT_GT(inkIn(top), 100);
    EXPECT_GT(inkIn(bottom), 100);
    for (engine::Rect r : {top, bottom}) {
        r.origin.x -= 400;  // the next bottle, under the tap
        EXPECT_LT(inkIn(r), 5);
    }
}
