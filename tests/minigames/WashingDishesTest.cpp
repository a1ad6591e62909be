/*
 * Plays the plate minigame through a GameHarness and checks the layer's fields, its node tree and
 * the sounds the harness records. The helpers build on one another: wait until a plate rests in
 * the middle, rub over its four checkpoints, then run on until the layer drops that plate and
 * makes the next. The layer looks at the plate only every 3.2 s, so a wiped plate stays for a
 * while and the time limits below are chosen around that interval. Sound checks take a mark in the
 * records first and compare only what came after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "MinigameStage.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/node/ClippingNode.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "frame/Settings.h"
#include "minigames/minigame3/minigame_3_main.h"
#include "minigames/minigame3/minigame_3_obj.h"

using namespace minigamestage;
using engine::Node;
using engine::Sprite;
using engine::Vec2;
using Lines = std::vector<std::string>;

namespace {

const float W = 1024, H = 768;
const char* const kPlatePicture = "img/mini_game/vorlin_mini03_obj01.png";

// Asked for at each use, because every test, and some loop rounds, build a new harness and enter a
// new layer.
minigame_3_main* sink() { return minigame_3_main::sharedminigame_3_main(); }

// Both conditions are needed: the slide overshoots to W / 2 + 10 before it settles, so a plate
// crosses the centre while still moving. A missing layer or plate counts as not in place, which
// lets runUntil poll this between two plates.
bool plateInPlace() {
    minigame_3_obj* p = sink() ? sink()->plate : nullptr;
    return p && p->getNumberOfRunningActions() == 0 && p->getPosition() == Vec2(W / 2, H / 2);
}

// A failed ASSERT leaves only this helper, so the calling test goes on after it.
void waitForPlate(GameHarness& h) { ASSERT_TRUE(runUntil(h, plateInPlace, 8)); }

// Checkpoints are placed in the plate's own coordinates, so the result holds only for where the
// plate is now. Call it with a plate present and at rest.
Vec2 checkpointOnScreen(int i) {
    minigame_3_obj* p = sink()->plate;
    return p->convertToWorldSpace(p->checkpoints[i]->getPosition());
}

// Stops on every checkpoint, starting from anywhere on the screen.
void cleanPlate(GameHarness& h) {
    // The dirt is 552 wide on a plate centred at x = 512, so it ends at 788. A start at x = 1004
    // is well off it, and the finger enters the plate already moving.
    std::vector<Vec2> path = {Vec2(W - 20, 20)};
    for (int i = 0; i < minigame_3_obj::kCheckpoints; ++i) path.push_back(checkpointOnScreen(i));
    rub(h, path);
}

// Cleans the plate in place, then runs until the next one is created; the sounds of the
// frame that created it. The next plate is told by the gap between the two, not by its
// address: it may well be made where the old one was.
Lines washPlate(GameHarness& h) {
    waitForPlate(h);
    cleanPlate(h);
    // 3.5 s is longer than the 3.2 s between two checks, so one check falls inside the wait
    // whatever the moment of cleaning.
    EXPECT_TRUE(runUntil(h, [] { return sink()->plate == nullptr; }, 3.5)) << "the clean plate stayed";
    Lines created;
    const double end = h.time() + 3;
    while (h.time() < end) {
        // The mark is renewed before each single frame, so sounds of earlier frames, such as the
        // praise, are left out of the result.
        const size_t mark = h.records().size();
        h.frames(1);
        if (sink()->plate) {
            created = soundsSince(h, mark);
            break;
        }
    }
    // Empty means either that no plate came within 3 s or that its frame was silent; both fail
    // here.
    EXPECT_FALSE(created.empty()) << "no new plate";
    return created;
}

// The layer's sprites that show `picture` and are no plate actor.
std::vector<Sprite*> spritesShowing(const char* picture) {
    // Plate actors are sprites as well and are filtered out by type, so only the pictures the
    // layer puts up itself are counted.
    std::vector<Sprite*> out;
    for (Sprite* s : childrenOf<Sprite>(sink()))
        if (!dynamic_cast<minigame_3_obj*>(s) && s->getTexture() && s->getTexture()->getPath() == picture) out.push_back(s);
    return out;
}

}  // namespace

TEST(WashingDishes, ADirtyPlateSlidesInWithTheDirtAndCheckpointsOfItsVariant) {
    // Rows go by dirtVariant and columns by checkpoint, in plate coordinates. Rows 0 and 1 are
    // equal, so these positions cannot tell those two variants apart; the set of seen variants
    // does.
    const Vec2 table[4][4] = {
        {{280, 150}, {360, 240}, {120, 310}, {270, 330}},
        {{280, 150}, {360, 240}, {120, 310}, {270, 330}},
        {{280, 110}, {140, 120}, {120, 310}, {270, 330}},
        {{280, 110}, {360, 300}, {120, 290}, {120, 150}},
    };
    std::set<int> seen;
    // The variant depends on the seed, so seeds are tried until all four have turned up. Forty is
    // the limit, and the count after the loop fails if one never came.
    for (long seed = 1; seed <= 40 && seen.size() < 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameHarness::Options o;
        o.seed = seed;
        GameHarness h(o);
        const double t0 = enter<minigame_3_main>(h);
        ASSERT_GE(t0, 0);
        ASSERT_TRUE(runUntil(h, [] { return sink()->plate != nullptr; }, 2));
        const double created = h.time();
        EXPECT_NEAR(created - t0, 1.0, 0.05);
        minigame_3_obj* p = sink()->plate;
        // At x = -800 a plate 552 wide ends at -524, fully outside the left edge.
        EXPECT_EQ(p->getPosition(), Vec2(-800, H / 2));
        EXPECT_EQ(p->getLocalZOrder(), 11);
        EXPECT_FALSE(sink()->isClean);

        const int v = p->dirtVariant;
        ASSERT_TRUE(v >= 0 && v < 4);
        if (!seen.insert(v).second) continue;  // a variant already checked
        ASSERT_NE(p->dirtTexture.get(), nullptr);
        EXPECT_EQ(p->dirtTexture->getParent(), p);
        EXPECT_EQ(p->dirtTexture->getLocalZOrder(), 100);
        EXPECT_EQ(p->dirtTexture->getPosition(), Vec2(276, 276));
        EXPECT_EQ(p->dirtTexture->getTexture()->getPixelsWide(), 552);
        EXPECT_EQ(p->dirtTexture->getTexture()->getPixelsHigh(), 552);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("checkpoint " + std::to_string(i));
            Sprite* c = p->checkpoints[i];
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getParent(), p);
            EXPECT_EQ(c->getPosition(), table[v][i]);
            EXPECT_EQ(c->getLocalZOrder(), 10);
            EXPECT_EQ(c->getOpacity(), 0);
            EXPECT_TRUE(c->isVisible());
        }

        // 0.8 s after its creation the plate is 10 points past the centre, and by 0.95 s it has
        // swung back to rest exactly on it.
        stepTo(h, created + 0.8);
        EXPECT_NEAR(p->getPositionX(), W / 2 + 10, 0.5f);
        stepTo(h, created + 0.95);
        EXPECT_EQ(p->getPosition(), Vec2(W / 2, H / 2));
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(WashingDishes, OnlyAllFourCheckpointsCleanThePlateAndTheCheckEvery3Point2sSeesIt) {
    GameHarness h;
    ASSERT_GE(enter<minigame_3_main>(h), 0);
    ASSERT_TRUE(runUntil(h, [] { return sink()->plate != nullptr; }, 2));
    // The checks are timed from the plate's creation, not from its arrival in the middle, so this
    // moment is the zero for 3.2, 6.4 and 9.6 s below.
    const double created = h.time();
    waitForPlate(h);
    minigame_3_obj* p = sink()->plate;

    // a touch that only goes down and up, and a fast stroke whose events miss the checkpoint
    const Vec2 c0 = checkpointOnScreen(0);
    h.tap(c0.x, c0.y);
    // The two stops lie 100 points either side of the checkpoint, and no move event falls between
    // them.
    rub(h, {c0 - Vec2(100, 0), c0 + Vec2(100, 0)});
    EXPECT_EQ(p->wipedCount, 0);
    EXPECT_TRUE(p->checkpoints[0]->isVisible());

    // three of four, from a finger put down far off the plate
    rub(h, {Vec2(W - 20, 20), checkpointOnScreen(0), checkpointOnScreen(1), checkpointOnScreen(2)});
    EXPECT_EQ(p->wipedCount, 3);
    // A wiped checkpoint is hidden, so visibility tells which ones are left; here only number 3
    // is.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->checkpoints[i]->isVisible(), i == 3) << i;
    EXPECT_EQ(p->dirtTexture->getParent(), p);
    EXPECT_FALSE(sink()->isClean);

    // the checks find it dirty: the stems again, every 3.2 s
    for (double check : {3.2, 6.4}) {
        // The mark is taken 0.1 s ahead and read 0.05 s after the check, for example from 3.1 to
        // 3.25 s, so the list holds that check's sounds and no others.
        stepTo(h, created + check - 0.1);
        const size_t mark = h.records().size();
        stepTo(h, created + check + 0.05);
        EXPECT_EQ(soundsSince(h, mark), Lines{"snd/instru/i1.mp3"}) << check;
        EXPECT_EQ(sink()->plate, p);
    }

    EXPECT_FALSE(h.logged("clear"));
    // The finger goes down 8 points away and then moves onto the checkpoint, because a touch
    // without a move wipes nothing.
    rub(h, {checkpointOnScreen(3) + Vec2(8, 8), checkpointOnScreen(3)});
    EXPECT_EQ(p->wipedCount, 4);
    EXPECT_TRUE(h.logged("clear"));
    EXPECT_EQ(p->dirtTexture->getParent(), nullptr);  // all of the dirt goes at once
    EXPECT_TRUE(sink()->isClean);
    EXPECT_EQ(sink()->plate, p);  // until the next check

    stepTo(h, created + 9.6 - 0.1);
    const size_t mark = h.records().size();
    stepTo(h, created + 9.6 + 0.05);
    // Only the first sound is compared, as the praise follows it in the same window.
    EXPECT_EQ(soundsSince(h, mark).front(), "snd/instru/d1.mp3");
    EXPECT_EQ(sink()->plate, nullptr);
    EXPECT_TRUE(childrenOf<minigame_3_obj>(sink()).empty());
}

TEST(WashingDishes, TheCleanPlateShinesWithAFaceAndThePraiseThenGoes) {
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        GameHarness h;
        // The language has to be set before the layer is entered; its number ends up in the names
        // of the voice files.
        Settings::setInt(Settings::language, language);
        ASSERT_GE(enter<minigame_3_main>(h), 0);
        const std::string k = std::to_string(language);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("plate " + std::to_string(round + 1));
            waitForPlate(h);
            cleanPlate(h);
            // Taken after the rubbing, so that exactly two sounds are expected: the chime of the
            // check and one voice.
            const size_t mark = h.records().size();
            ASSERT_TRUE(runUntil(h, [] { return sink()->plate == nullptr; }, 3.3));
            const double shown = h.time();
            const Lines sounds = soundsSince(h, mark);
            h.frames(1);  // the show's first step
            ASSERT_EQ(sounds.size(), 2u);
            EXPECT_EQ(sounds[0], "snd/instru/d1.mp3");

            std::vector<Sprite*> clean = spritesShowing(kPlatePicture);
            ASSERT_EQ(clean.size(), 1u);
            EXPECT_EQ(clean[0]->getPosition(), Vec2(W / 2, H / 2));
            EXPECT_EQ(clean[0]->getLocalZOrder(), 11);

            // the face on the plate and the voice that goes with it
            Sprite* face = nullptr;
            int f = 0;
            for (Sprite* s : childrenOf<Sprite>(clean[0])) {
                // The conditional makes a temporary string, which the const reference keeps alive
                // to the end of the loop body.
                const std::string& path = s->getTexture() ? s->getTexture()->getPath() : "";
                // A path that does not match leaves f untouched, so after the loop f still holds
                // the number of the face that was found.
                if (std::sscanf(path.c_str(), "img/mini_game/vorlin_mini03_face_%d.png", &f) == 1) face = s;
            }
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->getLocalZOrder(), 11);
            EXPECT_EQ(face->getScale(), 0.95f);
            EXPECT_EQ(face->getPosition(), Vec2(276, 276));
            std::set<std::string> voices;
            // Face 5 has one voice of its own, face 1 has two, and the remaining faces share a
            // general pair. Where there are two, either may be picked.
            if (f == 5) voices = {"snd/suchef/suchef_minigame3_3_" + k + ".mp3"};
            else if (f == 1) voices = {"snd/suchef/suchef_minigame3_1_" + k + ".mp3", "snd/suchef/suchef_minigame3_2_" + k + ".mp3"};
            else voices = {"snd/suchef/suchef_1_" + k + ".mp3", "snd/suchef/suchef_2_" + k + ".mp3"};
            EXPECT_EQ(voices.count(sounds[1]), 1u) << "face " << f << ", voice " << sounds[1];

            // the stripe, clipped to the plate's picture
            std::vector<engine::ClippingNode*> clips = childrenOf<engine::ClippingNode>(sink());
            ASSERT_EQ(clips.size(), 1u);
            engine::ClippingNode* clip = clips[0];
            EXPECT_EQ(clip->getLocalZOrder(), 20);
            EXPECT_EQ(clip->getStencil(), clean[0]);
            EXPECT_EQ(clip->getAlphaThreshold(), 0.05f);
            EXPECT_EQ(clip->getContentSize(), engine::Size(552, 552));
            ASSERT_EQ(clip->getChildrenCount(), 1u);
            Node* shine = clip->getChildren()[0];
            EXPECT_EQ(shine->getLocalZOrder(), 12);
            // The shine goes from (852, 0) through (300, 500) at half time, so 2 s cover 1104 by
            // 1000 points. That is about 1490 points over 120 frames, or 12.4 a frame, and the
            // checks allow one and a half frames, about 18.6.
            const float travel = std::hypot(1104.0f, 1000.0f) / 120;  // a frame's share of the 2 s crossing
            EXPECT_LE(shine->getPosition().distance(Vec2(852, 0)), 1.5f * travel);

            stepTo(h, shown + 0.2);
            EXPECT_NEAR(face->getOpacity(), 140, 6);
            stepTo(h, shown + 1.0);
            EXPECT_LE(shine->getPosition().distance(Vec2(300, 500)), 1.5f * travel);
            stepTo(h, shown + 1.1);
            EXPECT_NEAR(clean[0]->getPositionX(), W / 2 + 400, 70);
            stepTo(h, shown + 1.25);
            EXPECT_TRUE(spritesShowing(kPlatePicture).empty());
            EXPECT_LT(face->getOpacity(), 20);
            stepTo(h, shown + 2.05);
            EXPECT_TRUE(childrenOf<engine::ClippingNode>(sink()).empty());  // gone with its shine
            // The next plate exists by the time the shine is gone, so the following round can
            // start with waitForPlate.
            EXPECT_NE(sink()->plate, nullptr);
        }
    }
}

TEST(WashingDishes, TheStemsFollowTheLevelAndEveryFifthPlateClearsTheStack) {
    GameHarness h;
    ASSERT_GE(enter<minigame_3_main>(h), 0);
    const Lines one = {"snd/instru/i1.mp3"}, two = {"snd/instru/i1.mp3", "snd/instru/i2.mp3"},
                three = {"snd/instru/i1.mp3", "snd/instru/i2.mp3", "snd/instru/i3.mp3"};
    // The number of stems equals the level when the plate is created. The level starts at 1 and
    // each washed plate moves it on, 3 going back to 1: the first wash gives level 2 and two
    // stems, the third gives level 1 and one.
    const Lines expected[] = {two, three, one, two, three, one, two};
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE("plate " + std::to_string(n + 1));
        EXPECT_EQ(washPlate(h), expected[n]);
        EXPECT_EQ(sink()->level, (n + 1) % 3 + 1);
        const std::vector<Sprite*> stacked = spritesShowing("img/mini_game/vorlin_mini03_obj12.png");
        if (n == 4) {
            // the fifth landed, and 0.3 s later all five slide away to the right
            EXPECT_EQ(sink()->stackCount, 0);
            EXPECT_TRUE(sink()->stack.empty());
            ASSERT_EQ(stacked.size(), 5u);
            // Stacked plates rest at x = 762; by the time the next plate is created they must be
            // beyond 962.
            for (Sprite* s : stacked) EXPECT_GT(s->getPositionX(), W / 2 + 250 + 200);
            h.step(0.5);
            EXPECT_TRUE(spritesShowing("img/mini_game/vorlin_mini03_obj12.png").empty());
            continue;
        }
        // The count starts again after the fifth plate: n = 5 gives 1 and n = 6 gives 2.
        const int count = n < 4 ? n + 1 : n - 4;
        EXPECT_EQ(sink()->stackCount, count);
        ASSERT_EQ(sink()->stack.size(), size_t(count));
        ASSERT_EQ(stacked.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            // Each plate lies 20 points above the one below it, so the fourth is at y = 384 + 120
            // + 60 = 564.
            EXPECT_EQ(sink()->stack[i]->getPosition(), Vec2(W / 2 + 250, H / 2 + 120 + 20 * i)) << i;
            EXPECT_EQ(sink()->stack[i]->getLocalZOrder(), 1);
        }
    }
    // the stack's sounds: d2 for each plate landing, and one more as the fifth clears it
    double cleared = -1, fifth = -1;
    int d2 = 0;
    for (const auto& r : h.records()) {
        if (r.kind != "sound" || r.text != "snd/instru/d2.mp3") continue;
        if (++d2 == 5) fifth = r.t;
        if (d2 == 6) cleared = r.t;
    }
    // Seven plates land and the stack is cleared once, which makes eight. The sixth sound is the
    // clearing, since the sixth plate lands only a whole wash later.
    EXPECT_EQ(d2, 8);
    EXPECT_NEAR(cleared - fifth, 0.3, 0.02);
}

TEST(WashingDishes, RubbingReusesItsStamps) {
    GameHarness h;
    ASSERT_GE(enter<minigame_3_main>(h), 0);
    waitForPlate(h);
    minigame_3_obj* p = sink()->plate;
    const Vec2 from(W / 2 - 200, H / 2 + 240);  // clear of every checkpoint
    // A move of 40 points needs 40 stamps, one for each point of the way.
    rub(h, {from, from + Vec2(40, 0)});
    ASSERT_EQ(p->brushStamps.size(), 40u);
    std::vector<Sprite*> first;
    for (auto& s : p->brushStamps) first.push_back(s.get());

    // These moves are 25, 0.5 and 24.5 points long. The pool stays at 40, so its size follows the
    // longest single move and not the length of the whole stroke.
    rub(h, {from, from + Vec2(25, 0), from + Vec2(25.5f, 0), from + Vec2(50, 0)});
    ASSERT_EQ(p->brushStamps.size(), 40u);
    rub(h, {from, from + Vec2(60, 0)});
    ASSERT_EQ(p->brushStamps.size(), 60u);
    // Growing from 40 to 60 must add stamps behind the old ones and keep those as they are.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(p->brushStamps[i].get(), first[i]) << i;
    for (auto& s : p->brushStamps) {
        // Stamps are kept by the plate's list alone and never stay in the node tree.
        EXPECT_EQ(s->getParent(), nullptr);
        EXPECT_EQ(s->getBlendFunc(), (engine::BlendFunc{0, 0x0303}));
        EXPECT_EQ(s->getScale(), 3.0f);
    }
}

TEST(WashingDishes, AHundredPlatesInARowCostWhatTheFifthDid) {
    GameHarness h;
    ASSERT_GE(enter<minigame_3_main>(h), 0);
    size_t nodes = 0;
    int drawCalls = 0;
    for (int n = 1; n <= 100; ++n) {
        waitForPlate(h);
        // While plates 5, 10, 15 and so on are waiting, four washed ones lie on the stack, so node
        // and draw call counts can be compared directly. Plate 5 sets the values for the rest.
        if (n % 5 == 0) {  // the same moment of the stack's round
            h.frames(1);
            const size_t nowNodes = countNodes(h.layer());
            const int nowCalls = engine::Renderer::getInstance()->drawCallsLastFrame();
            if (n == 5) {
                nodes = nowNodes;
                drawCalls = nowCalls;
            }
            EXPECT_EQ(nowNodes, nodes) << "plate " << n;
            EXPECT_EQ(nowCalls, drawCalls) << "plate " << n;
        }
        washPlate(h);
        // Leaves at the first failure, since a failed ASSERT in a helper does not end this test
        // and up to a hundred rounds would repeat the message.
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(WashingDishes, LeavingAfterAFewPlatesLeavesNoMusic) {
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "back button" : "back key");
        GameHarness h;
        ASSERT_GE(enter<minigame_3_main>(h), 0);
        washPlate(h);
        // Forgets the calls made while playing, so that only those caused by leaving are compared.
        h.audio()->calls.clear();
        if (button) h.tap(50, H - 50);
        else h.back();
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        Lines calls;
        for (const auto& call : h.audio()->calls)
            if (call.op.rfind("music-", 0) == 0 || call.op == "effect-stop-all") calls.push_back(call.op + " " + call.path);
        // the kitchen finds silence and starts its own music; the button also stops the stems
        Lines expected = {"music-play snd/bgm/bgm_1.mp3", "music-volume "};
        if (button) expected.insert(expected.begin(), "effect-stop-all ");
        EXPECT_EQ(calls, expected);
    }
}
