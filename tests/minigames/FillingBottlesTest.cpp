#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MinigameStage.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/lwf/LWF.h"
#include "engine/texture/Texture2D.h"
#include "frame/Settings.h"
#include "minigames/minigame4/minigame_4_bottle.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame4/minigame_4_water.h"

using namespace minigamestage;
using engine::Vec2;
using Lines = std::vector<std::string>;

namespace {

const float H = 768;

minigame_4_main* line() { return minigame_4_main::sharedminigame_4_main(); }

std::vector<minigame_4_bottle*> bottles() { return childrenOf<minigame_4_bottle>(line()); }

// The bottle resting under the tap, or null.
minigame_4_bottle* underTheTap() {
    // Position alone is not enough, since a bottle also passes the tap while the belt moves. The
    // belt must be at rest and the bottle's own actions finished, otherwise a test could start a
    // pour that the stage does not accept.
    for (minigame_4_bottle* b : bottles())
        if (line()->isSpinning == 0 && b->getNumberOfRunningActions() == 0 && line()->atTap(b->getPositionX())) return b;
    return nullptr;
}

// A full belt cycle takes 4 s, so 12 s leaves room for three. The function is void because ASSERT
// macros return from the function they stand in. A timeout therefore ends this helper but not the
// calling test, which goes on with a null bottle.
void waitUnderTheTap(GameHarness& h) { ASSERT_TRUE(runUntil(h, [] { return underTheTap() != nullptr; }, 12)); }

// Labels played on the tap movie's instance, as "instance:label".
struct TapLabels {
    // The observer is static and the lambda keeps `this`, so the object must stay where it was
    // built and only one can listen at a time. Build it before entering the minigame, or the label
    // played during set-up is missed. The destructor removes the observer; declared after the
    // harness, it runs before the harness is torn down.
    TapLabels() {
        engine::LWF::setPlayObserver([this](const std::string& i, const std::string& l) {
            if (i == minigame_4_water::kInstance) plays.push_back(i + ":" + l);
        });
    }
    ~TapLabels() { engine::LWF::setPlayObserver(nullptr); }
    Lines plays;
};

// The texts of the bottle's labels, top to bottom.
Lines texts(minigame_4_bottle* b) {
    // The key is the negated height, so ascending map order reads from top to bottom: labels at
    // 200 and 100 get keys -200 and -100, and the upper one comes first. A multimap keeps both
    // labels when two share a height.
    std::multimap<float, std::string> byHeight;
    for (engine::Label* l : childrenOf<engine::Label>(b)) byHeight.emplace(-l->getPositionY(), l->getString());
    Lines out;
    for (const auto& kv : byHeight) out.push_back(kv.second);
    return out;
}

// Log lines that begin with `prefix`.
Lines logsStarting(const GameHarness& h, const std::string& prefix) {
    Lines out;
    // Searching backwards from position 0 can match at the very start only, so a line that merely
    // contains the prefix further on is left out.
    for (const std::string& l : h.logLines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace

TEST(FillingBottles, TheBeltRunsTwoSecondsAndRestsTwoCarryingEachBottleFourHundredPoints) {
    GameHarness h;
    const double t0 = enter<minigame_4_main>(h);
    ASSERT_GE(t0, 0);
    const float w = line()->size.width;
    ASSERT_EQ(w, 1024);
    for (int i = 0; i < minigame_4_main::kWheels; ++i) {
        EXPECT_EQ(line()->wheels[i]->getPosition(), Vec2(i * 170.0f + 80, H / 2 - 224)) << i;
        EXPECT_EQ(line()->wheels[i]->getLocalZOrder(), 1);
    }
    EXPECT_EQ(line()->tap->getPosition(), Vec2(w / 2, H - 50));
    EXPECT_EQ(line()->tap->getLocalZOrder(), 10);
    EXPECT_EQ(line()->tap->getContentSize(), engine::Size(120, 140));

    // Over seven runs: the frames of each run and rest, the places each bottle rests at, the
    // furthest any bottle was seen, and the run in which each bottle went. Every bottle seen is
    // held, in the order they came, so a new one never takes the address of one gone.
    struct Seen {
        engine::RefPtr<minigame_4_bottle> bottle;
        int born = 0;
        std::vector<float> restsAt;
        bool gone = false;
    };
    std::vector<Seen> seen;
    std::vector<int> runs, rests;
    float furthest = -1e9f, rotation = line()->wheels[0]->getRotation();
    int prevSpin = -1, run = 0;
    std::vector<float> wheelTurns;
    while (run < 8) {
        h.frames(1);
        const int spin = line()->isSpinning;
        if (spin != prevSpin) {
            const bool whole = prevSpin != -1;  // the first is seen only from its middle
            if (spin == 1) {
                ++run;
                if (whole && !runs.empty()) wheelTurns.push_back(line()->wheels[0]->getRotation() - rotation);
                if (whole) runs.push_back(0);
                rotation = line()->wheels[0]->getRotation();
            } else if (whole) {
                rests.push_back(0);
            }
            prevSpin = spin;
        }
        if (!(spin ? runs : rests).empty()) (spin ? runs : rests).back() += 1;
        const std::vector<minigame_4_bottle*> now = bottles();
        for (minigame_4_bottle* b : now) {
            auto it = std::find_if(seen.begin(), seen.end(), [b](const Seen& s) { return s.bottle.get() == b; });
            if (it == seen.end()) {
                if (!seen.empty()) {  // not the one there at the start
                    EXPECT_EQ(b->getPosition(), Vec2(w / 2 - 1200, H / 2 + 27));
                }
                EXPECT_EQ(b->getLocalZOrder(), 9);
                seen.push_back({engine::RefPtr<minigame_4_bottle>(b), run, {}, false});
                it = seen.end() - 1;
            }
            furthest = std::max(furthest, b->getPositionX());
            if (!spin && b->getNumberOfRunningActions() == 0) {
                auto& r = it->restsAt;
                if (r.empty() || r.back() != b->getPositionX()) r.push_back(b->getPositionX());
            }
        }
        for (Seen& s : seen)
            if (!s.gone && std::find(now.begin(), now.end(), s.bottle.get()) == now.end()) {
                s.gone = true;
                EXPECT_EQ(run - s.born, 5) << "gone during the fifth run after its own";
                EXPECT_EQ(prevSpin, 1);
            }
    }
    runs.pop_back();  // the eighth has only begun
    for (int r : runs) EXPECT_EQ(r, 120);
    for (int r : rests) EXPECT_EQ(r, 120);
    EXPECT_GE(runs.size(), 6u);
    EXPECT_GE(rests.size(), 6u);
    EXPECT_GE(wheelTurns.size(), 5u);
    for (float turn : wheelTurns) EXPECT_FLOAT_EQ(turn, 270);

    // a bottle of the first three runs rests at each station once, in order; the later ones at
    // the first stations only
    const std::vector<float> stations = {-288, 112, 512, 912, 1312};  // -688 + 400 k
    ASSERT_GE(seen.size(), 3u);
    for (const Seen& s : seen) {
        SCOPED_TRACE("bottle of run " + std::to_string(s.born));
        if (s.born <= 3) {
            EXPECT_EQ(s.restsAt, stations);
        } else {
            ASSERT_LE(s.restsAt.size(), stations.size());
            EXPECT_TRUE(std::equal(s.restsAt.begin(), s.restsAt.end(), stations.begin()));
        }
    }
    const long gone = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.gone; });
    EXPECT_GE(gone, 2);
    EXPECT_LE(furthest, w + 300);  // removed in the frame it passes 1324
}

// The tenths shown as the bottle leaves the tap, and in lowest terms once capped, by how many
// frames the finger was held.
TEST(FillingBottles, AHeldFingerFillsTheBottleAndItsFractionIsShownThenReduced) {
    // The cases sit on both sides of each change: 16 frames still show one tenth and 17 show two,
    // 83 show nine and 84 fill the bottle. A single frame already shows 1, not 0. Reduced, 4/10
    // becomes 2/5, while 10/10 becomes a lone "1".
    struct Case {
        int frames;
        Lines tenths, reduced;  // labels top to bottom; none for an empty bottle
    } cases[] = {
        {0, {}, {}},
        {1, {"1", "10"}, {"1", "10"}},
        {16, {"1", "10"}, {"1", "10"}},
        {17, {"2", "10"}, {"1", "5"}},
        {25, {"2", "10"}, {"1", "5"}},
        {26, {"3", "10"}, {"3", "10"}},
        {33, {"3", "10"}, {"3", "10"}},
        {34, {"4", "10"}, {"2", "5"}},
        {41, {"4", "10"}, {"2", "5"}},
        {42, {"5", "10"}, {"1", "2"}},
        {49, {"5", "10"}, {"1", "2"}},
        {50, {"6", "10"}, {"3", "5"}},
        {58, {"6", "10"}, {"3", "5"}},
        {59, {"7", "10"}, {"7", "10"}},
        {66, {"7", "10"}, {"7", "10"}},
        {67, {"8", "10"}, {"4", "5"}},
        {74, {"8", "10"}, {"4", "5"}},
        {75, {"9", "10"}, {"9", "10"}},
        {83, {"9", "10"}, {"9", "10"}},
        {84, {"10", "10"}, {"1"}},
    };
    GameHarness h;
    Settings::setInt(Settings::language, 1);
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        waitUnderTheTap(h);
        // The counted reference keeps the bottle alive while the test follows it along the belt,
        // even if the stage lets go of it.
        engine::RefPtr<minigame_4_bottle> b(underTheTap());
        if (c.frames > 0) {
            h.touchDown(0, 100, 600);
            h.frames(c.frames);
            h.touchUp(0, 100, 600);
        }
        h.frames(1);
        // The vertical scale of the water is the fill level, with 1 meaning full. It is read after
        // the frame that handles the lift, so it is the final level that the belt will measure.
        const float level = b->waterSprite->getScaleY();
        EXPECT_TRUE(texts(b).empty());
        if (c.frames == 84) {
            EXPECT_GE(level, 1.0f);
            EXPECT_LT(level, 1.012f);
        }

        // the belt takes it on: measured, with the tap's chime (and the voice when full)
        const size_t mark = h.records().size();
        // The rest lasts 2 s, so 2.1 s is enough from any point in it.
        ASSERT_TRUE(runUntil(h, [] { return line()->isSpinning == 1; }, 2.1));
        char water[32];
        // The log is matched as text with six decimals, so the level must not change at all
        // between the lift and the start of the belt.
        std::snprintf(water, sizeof water, "water[%f]", level);
        EXPECT_TRUE(h.logged(water)) << water;
        EXPECT_EQ(texts(b), c.tenths);
        Lines sounds = soundsSince(h, mark);
        sounds.erase(std::remove(sounds.begin(), sounds.end(), "snd/instru/d2.mp3"), sounds.end());  // another bottle's cap
        Lines wantSounds;
        if (c.frames > 0) wantSounds.push_back("snd/instru/d1.mp3");
        if (c.frames == 84) wantSounds.push_back("snd/suchef/suchef_2_1.mp3");
        EXPECT_EQ(sounds, wantSounds);
        if (c.frames > 0 && c.frames < 84) {
            EXPECT_TRUE(h.logged("r [" + c.tenths[0] + "]"));
        }
        // `num` holds the tenths before reduction. The empty bottle is handled apart because it
        // has no labels to read.
        EXPECT_EQ(b->num, c.frames == 0 ? 0 : std::stoi(c.tenths[0]));
        for (engine::Label* l : childrenOf<engine::Label>(b)) {
            EXPECT_EQ(l->getColor(), engine::Color3B(51, 98, 130));
            EXPECT_EQ(l->getLocalZOrder(), 10);
            EXPECT_EQ(l->getFontName(), "Arial");
            EXPECT_EQ(l->getSystemFontSize(), 110);
        }

        // the next station: the cap drops, then the fraction in lowest terms
        ASSERT_TRUE(runUntil(h, [&b] { return line()->isSpinning == 0 && line()->atCap(b->getPositionX()); }, 2.1));
        const size_t capped = h.records().size();
        h.frames(2);
        EXPECT_EQ(soundsSince(h, capped), Lines{"snd/instru/d2.mp3"});
        // Gives the cap time to reach 340. About 26 of the 120 rest frames are used by now, so if
        // the next bottle already stands under the tap, the longest pour of 84 frames still fits
        // into this rest.
        h.step(0.4);
        EXPECT_EQ(b->capSprite->getPositionY(), 340);
        EXPECT_EQ(texts(b), c.reduced);
        const bool reduces = c.frames > 0 && c.frames < 84;
        EXPECT_EQ(logsStarting(h, "minigame_4_bottle::setNum"),
                  reduces ? Lines{"minigame_4_bottle::setNum [" + c.tenths[0] + "]"} : Lines{});
        if (c.frames == 84) {
            EXPECT_EQ(b->numLabel->getSystemFontSize(), 180);
        }
        // Without this, the setNum lines of earlier cases would be counted again in the next one,
        // which expects one line or none.
        h.clearRecords();
    }
}

TEST(FillingBottles, LiftingTheFingerEndsThatBottlesPourForGood) {
    GameHarness h;
    TapLabels tap;
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    EXPECT_EQ(tap.plays, Lines{"mini04_water:in"});
    minigame_4_water* water = line()->tap;

    // no bottle under the tap: a held finger does nothing
    h.step(1);
    h.touchDown(0, 300, 300);
    h.frames(30);
    h.touchUp(0, 300, 300);
    h.frames(1);
    EXPECT_EQ(line()->waterLine, nullptr);
    for (minigame_4_bottle* b : bottles()) EXPECT_EQ(b->pourState, 0);
    EXPECT_EQ(tap.plays.size(), 1u);

    waitUnderTheTap(h);
    minigame_4_bottle* b = underTheTap();
    h.touchDown(0, 300, 300);
    h.frames(10);
    EXPECT_EQ(water->isFlowing, 1);
    ASSERT_NE(line()->waterLine, nullptr);
    EXPECT_EQ(line()->waterLine->getPosition(), Vec2(line()->size.width / 2, H / 2 + 130));
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/mini_game/vorlin_mini04_line_%d.png", b->waterColor);
    EXPECT_EQ(line()->waterLine->getTexture()->getPath(), picture);

    // a second finger is refused: its lift ends nothing
    h.touchDown(1, 700, 300);
    h.frames(5);
    h.touchUp(1, 700, 300);
    h.frames(5);
    EXPECT_EQ(b->pourState, 0);
    EXPECT_EQ(water->isFlowing, 1);

    h.touchUp(0, 300, 300);
    h.frames(1);
    // The finger poured for 20 frames: 10 alone and 10 around the second finger's tap. In the
    // table of the fraction test 17 frames already make two tenths, so a level above 0.2 shows
    // that the pour was not interrupted.
    const float level = b->waterSprite->getScaleY();
    EXPECT_GT(level, 0.2f);
    EXPECT_EQ(b->pourState, 100);
    EXPECT_FALSE(b->isPouring);
    EXPECT_EQ(water->isFlowing, 0);
    EXPECT_EQ(line()->waterLine, nullptr);

    // still resting under the tap, but finished
    ASSERT_EQ(underTheTap(), b);
    h.touchDown(0, 300, 300);
    h.frames(20);
    h.touchUp(0, 300, 300);
    h.frames(1);
    EXPECT_EQ(b->waterSprite->getScaleY(), level);
    // The first "in" comes from set-up, "out" from the start of the pour and the last "in" from
    // its end. The second touch on the finished bottle adds none.
    EXPECT_EQ(tap.plays, (Lines{"mini04_water:in", "mini04_water:out", "mini04_water:in"}));

    // the tap's own end of segment changes nothing
    water->playLabel(minigame_4_water::kInstance, "pour");
    h.step(1.2);
    EXPECT_EQ(water->movie->lwf->currentLabel(minigame_4_water::kInstance), "pour");
    EXPECT_EQ(water->isFlowing, 0);
}

TEST(FillingBottles, AFingerStillDownWhenTheBeltStartsStopsTheWater) {
    GameHarness h;
    TapLabels tap;
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    waitUnderTheTap(h);
    minigame_4_bottle* b = underTheTap();
    h.touchDown(0, 300, 300);
    // The count lies between two limits: 84 frames fill the bottle, and after 120 the belt would
    // start. Water still flows here, but the level stops rising once it has reached 1, as the
    // bound of 1.012 below checks.
    h.frames(100);
    EXPECT_GE(b->waterSprite->getScaleY(), 1.0f);  // full, the tap still runs
    EXPECT_EQ(line()->tap->isFlowing, 1);
    ASSERT_TRUE(runUntil(h, [] { return line()->isSpinning == 1; }, 1));
    EXPECT_EQ(line()->tap->isFlowing, 0);
    EXPECT_EQ(line()->waterLine, nullptr);
    EXPECT_EQ(tap.plays.back(), "mini04_water:in");
    EXPECT_LT(b->waterSprite->getScaleY(), 1.012f);
    EXPECT_EQ(texts(b), (Lines{"10", "10"}));
    // The belt closes the tap, but the bottle is marked finished only when the finger lifts.
    EXPECT_EQ(b->pourState, 0);
    h.touchUp(0, 300, 300);
    h.frames(1);
    EXPECT_EQ(b->pourState, 100);
    EXPECT_EQ(tap.plays.size(), 3u);  // the lift closes nothing more
}

// At a width whose sums of belt steps miss w / 2 by a rounding error, the bottle still
// stops under the tap and at the cap.
TEST(FillingBottles, ABottleAFloatRoundingOffTheTapIsStillUnderIt) {
    GameHarness::Options o;
    o.width = 1000.2f;
    GameHarness h(o);
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    const float w = line()->size.width;
    // Repeats the belt's additions in float, one step at a time, because w / 2 - 1200 + 3 * 400
    // worked out in one go could round differently. The bottle is then expected at exactly this
    // sum.
    float x = w / 2 - 1200;
    for (int i = 0; i < 3; ++i) x += 400;
    ASSERT_NE(x, w / 2) << "this width adds up exactly; the test needs one that does not";

    waitUnderTheTap(h);
    minigame_4_bottle* b = underTheTap();
    EXPECT_EQ(b->getPositionX(), x);
    h.touchDown(0, 300, 300);
    // 42 frames make five tenths, so the cap station should show 1/2. The 4.2 s limit covers what
    // is left of the rest and the 2 s run.
    h.frames(42);
    h.touchUp(0, 300, 300);
    ASSERT_TRUE(runUntil(h, [b] { return line()->isSpinning == 0 && line()->atCap(b->getPositionX()); }, 4.2));
    h.step(0.5);
    EXPECT_EQ(b->capSprite->getPositionY(), 340);
    EXPECT_EQ(texts(b), (Lines{"1", "2"}));
}

TEST(FillingBottles, LeavingAfterAPourLeavesNoMusic) {
    GameHarness h;
    ASSERT_GE(enter<minigame_4_main>(h), 0);
    EXPECT_TRUE(engine::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    waitUnderTheTap(h);
    h.touchDown(1, 300, 300);  // still pouring as the child leaves
    h.frames(30);
    // Drops the calls made on entry, so the list below holds only what leaving causes. The stop
    // call has no path, which leaves the trailing space in "music-stop ".
    h.audio()->calls.clear();
    h.tap(50, H - 50);
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
    Lines calls;
    for (const auto& call : h.audio()->calls)
        if (call.op == "music-play" || call.op == "music-stop") calls.push_back(call.op + " " + call.path);
    EXPECT_EQ(calls, (Lines{"music-stop ", "music-play snd/bgm/bgm_1.mp3"}));  // the kitchen found silence
}
