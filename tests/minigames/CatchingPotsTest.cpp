/*
 * Plays minigame 5 through a GameHarness with made-up touches and checks what comes of it:
 * positions, sounds, log lines and scene changes. A test enters the scene, steps it by frames or
 * seconds, then reads the live scene through game() and the harness records. That pointer is null
 * once the scene is gone, so helpers that run across a scene change test it first. Records pile up
 * until clearRecords, so a check on what one action caused has to clear them just before it. Where
 * falling pots would take too long to line up, the tests move a pot or call onContactBegin
 * themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "frame/LoadingScene.h"
#include "frame/touchEffect2.h"
#include "MinigameStage.h"
#include "harness/GameHarness.h"
#include "minigames/minigame5/minigame_5_actors.h"
#include "minigames/minigame5/minigame_5_main.h"

using engine::Node;
using engine::PhysicsBody;
using engine::Vec2;

namespace {

minigame_5_main* game() { return minigame_5_main::sharedminigame_5_main(); }

GameHarness::Options sized(float w) {
    GameHarness::Options o;
    o.width = w;
    return o;
}

void enter(GameHarness& h) {
    // ASSERT leaves only this helper, so a failed entry is reported here but the calling test
    // still runs on.
    ASSERT_GE(minigamestage::enter<minigame_5_main>(h), 0);
}

template <class T>
std::vector<T*> all() {
    // Gives an empty list when no scene is live, so a loop over the children needs no null test of
    // its own.
    return game() ? minigamestage::childrenOf<T>(game()) : std::vector<T*>();
}

// Only whole-line matches count; each comparison adds 0 or 1.
int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

// Kind and text must both match exactly. The times come out in the order of the records, so the
// first entry is the earliest one recorded.
std::vector<double> timesOf(const GameHarness& h, const std::string& kind, const std::string& text) {
    std::vector<double> out;
    for (const auto& r : h.records())
        if (r.kind == kind && r.text == text) out.push_back(r.t);
    return out;
}

// Needs a node with a body of at least one shape. The body keeps ownership, so the pointer must
// not outlive the node's body.
engine::PhysicsShape* shapeOf(Node* n) { return n->getPhysicsBody()->getShapes().front().get(); }

// Runs frame by frame, putting every newly spawned pot right above the boy, until the count
// of caught pots reaches `catches` or `maxSeconds` pass. Returns the time of that catch, -1 if none.
float maxBoyTilt = 0;  // largest |rotation| of the boy seen by stackOnBoy after a frame

// The goal is compared with clearPoint itself, not with the catches made during this call: asking
// for 4 when 3 are on the stack waits for one more. A goal already reached still costs one frame.
// The returned time is that of the frame after which the count was seen.
double stackOnBoy(GameHarness& h, int catches, double maxSeconds = 40) {
    // The set is static, so it is emptied on entry; arrival numbers left from an earlier call
    // would otherwise keep pots from being steered. Pots already stacked are thereby set to the
    // boy's x once more on a later call.
    static std::set<unsigned> steered;
    steered.clear();
    for (int f = 0; f < int(maxSeconds * 60); ++f) {
        for (minigame_5_pot* pot : all<minigame_5_pot>()) {
            // insert reports true only the first time, so a pot is moved sideways once and then
            // falls and lands by physics alone.
            if (steered.insert(pot->getOrderOfArrival()).second) pot->setPositionX(game()->boy->getPositionX());
        }
        h.frames(1);
        // The frame just run may have ended the scene, so this comes before the boy is read.
        if (!game()) return -1;
        // Nothing resets this maximum, so it covers every call made so far in the same process,
        // not just the latest.
        maxBoyTilt = std::max(maxBoyTilt, std::fabs(game()->boy->getRotation()));
        if (game()->clearPoint >= catches) return h.time();
    }
    return -1;
}

}  // namespace

// On a width of 1024 the boy starts at 512 and the right bound is 924. After 41 steps he is at
// 922, still short, so a 42nd takes him to 932. On 1366 he starts at 683, and 59 steps bring him
// to 1273, past 1266. The left side mirrors this: 102 is not yet at 100, so he ends at 92.
TEST(CatchingPots, HoldingAHalfWalksTheBoyTenAFrameUntilAHundredFromItsEdge) {
    struct Case {
        float width;
        bool right;
        float stopAt;  // w/2 +- 10 k, the first step at or past the bound
    } cases[] = {{1024, true, 932}, {1024, false, 92}, {1366, true, 1273}, {1366, false, 93}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.width)) + (c.right ? " right" : " left"));
        GameHarness h(sized(c.width));
        enter(h);
        h.step(0.5);
        minigame_5_cha* boy = game()->boy;
        const float x0 = boy->getPositionX();
        ASSERT_FLOAT_EQ(x0, c.width / 2);
        h.touchDown(0, c.right ? c.width - 50 : 50, 300);
        for (int f = 1; f <= 5; ++f) {
            h.frames(1);
            EXPECT_NEAR(boy->getPositionX(), x0 + (c.right ? 10.0f : -10.0f) * float(f), 0.01f);
        }
        // Two seconds are about 120 frames, well over the 59 steps of the longest walk, so he has
        // been standing at the bound for a while.
        h.step(2);
        EXPECT_NEAR(boy->getPositionX(), c.stopAt, 0.01f);
        EXPECT_NEAR(boy->getRotation(), 0, 1e-3);
        // The finger is still down, so the running animation goes on although he no longer moves.
        EXPECT_EQ(boy->movie->lwf->currentLabel("mini05_boy"), "run");
        h.touchUp(0, 50, 300);
        // One frame lets the lift take effect before the resting place is read.
        h.frames(1);
        const float stopped = boy->getPositionX();
        h.step(0.5);
        EXPECT_NEAR(boy->getPositionX(), stopped, 0.01f);
    }
}

// Six touches are made but only the first four speak, in the order right, left, right, right.
// voiceCount then stays at 4.
TEST(CatchingPots, NewTouchesSayTheirSideAtMostFourTimesAndAnyLiftedFingerStopsTheWalk) {
    GameHarness h;
    enter(h);
    h.clearRecords();
    const float R = 900, L = 100;
    for (float x : {R, L, R, R, L, R}) {
        h.touchDown(0, x, 300);
        h.frames(2);
        h.touchUp(0, x, 300);
        h.frames(2);
    }
    const std::vector<std::string> voices = {"snd/suchef/suchef_right_0.mp3", "snd/suchef/suchef_left_0.mp3",
                                             "snd/suchef/suchef_right_0.mp3", "snd/suchef/suchef_right_0.mp3"};
    std::vector<std::string> said;
    for (const auto& s : h.sounds())
        if (s.find("suchef_left") != std::string::npos || s.find("suchef_right") != std::string::npos) said.push_back(s);
    EXPECT_EQ(said, voices);
    EXPECT_EQ(game()->voiceCount, 4);

    // sliding across the middle turns the boy without a voice
    GameHarness h2;
    enter(h2);
    h2.touchDown(0, R, 300);
    h2.frames(2);
    // The first touch has spoken by now; clearing here means a left voice found later could only
    // come from the slide.
    h2.clearRecords();
    h2.touchMove(0, L, 300);
    h2.frames(1);
    // Direction 1 is the walk to the left, as the falling x below shows; 0 is standing still.
    EXPECT_EQ(game()->walkDirection, 1);
    const float x = game()->boy->getPositionX();
    h2.frames(3);
    // Three frames at 10 points each.
    EXPECT_NEAR(game()->boy->getPositionX(), x - 30, 0.01f);
    EXPECT_EQ(count(h2.sounds(), "snd/suchef/suchef_left_0.mp3"), 0);
    // a second finger on the same side says nothing; lifting it stops the walk under the first
    h2.touchDown(1, L + 50, 300);
    h2.frames(1);
    EXPECT_EQ(count(h2.sounds(), "snd/suchef/suchef_left_0.mp3"), 0);
    h2.touchUp(1, L + 50, 300);
    h2.frames(1);
    EXPECT_EQ(game()->walkDirection, 0);
    const float still = game()->boy->getPositionX();
    h2.frames(5);
    EXPECT_NEAR(game()->boy->getPositionX(), still, 0.01f);
}

TEST(CatchingPots, TouchMarksFollowTheFingerEveryFifthOfASecondInOneChainOnly) {
    GameHarness h;
    enter(h);
    std::vector<double> marks;
    std::vector<Vec2> places;
    unsigned seen = 0;
    // Looks after every single frame, so a mark's time is exact to one frame. Arrival numbers
    // grow, so keeping the highest one seen is enough to count each mark once.
    auto watch = [&](int n) {
        for (int i = 0; i < n; ++i) {
            h.frames(1);
            for (touchEffect2* m : all<touchEffect2>()) {
                if (m->getOrderOfArrival() <= seen) continue;
                seen = m->getOrderOfArrival();
                marks.push_back(h.time());
                places.push_back(m->getPosition());
            }
        }
    };
    // a finger lifted and put down again 0.05 s later, inside the first mark's 0.2 s
    h.touchDown(0, 800, 300);
    // At 60 frames a second: 6 frames down, 3 up, then 13 and 48 down with a move between them.
    // The second hold is thus 61 frames, or 1.02 s.
    watch(6);
    h.touchUp(0, 800, 300);
    watch(3);
    h.touchDown(0, 700, 320);
    watch(13);
    h.touchMove(0, 200, 330);
    watch(48);
    h.touchUp(0, 200, 330);
    watch(30);
    // The checks below index the first two marks and measure gaps, so too few marks must end the
    // test here.
    ASSERT_GE(marks.size(), 6u);
    EXPECT_EQ(places.front(), Vec2(800, 300));
    EXPECT_EQ(places[1], Vec2(700, 320));
    EXPECT_EQ(places.back(), Vec2(200, 330));
    // from the second touch on: one mark every 0.2 s, not two chains
    for (size_t i = 2; i < marks.size(); ++i) EXPECT_NEAR(marks[i] - marks[i - 1], 0.2, 0.02) << i;
    EXPECT_NEAR(marks.back() - marks[1], 1.2, 0.02);  // held 1.02 s; the step due after the lift still marks
}

TEST(CatchingPots, PotsComeFromThreeSecondsThenEveryThreeAndAHalfAcrossTheMiddle) {
    for (float w : {1024.0f, 1366.0f}) {
        for (long seed : {3L, 11L}) {
            SCOPED_TRACE(std::to_string(int(w)) + " seed " + std::to_string(seed));
            GameHarness::Options o = sized(w);
            o.seed = seed;
            GameHarness h(o);
            enter(h);
            // Spawn times are measured from this record, so the time spent loading the scene does
            // not enter into them.
            const double t0 = h.timeOf("bridge", "trackEvent (I)V 9");  // set-up
            unsigned seen = 0;
            std::vector<float> xs;
            for (int f = 0; f < 60 * 40; ++f) {
                h.frames(1);
                for (minigame_5_pot* p : all<minigame_5_pot>()) {
                    if (p->getOrderOfArrival() <= seen) continue;
                    seen = p->getOrderOfArrival();
                    xs.push_back(p->getPositionX());
                    // On the first frame a pot is seen it is still at the top edge of the 768 high
                    // stage or above it.
                    EXPECT_GT(p->getPositionY(), 768 - 1);
                }
            }
            std::vector<double> spawns = timesOf(h, "log", "minigame_5_main::createPot()");
            ASSERT_EQ(spawns.size(), 11u);
            for (size_t i = 0; i < spawns.size(); ++i) EXPECT_NEAR(spawns[i] - t0, 3 + 3.5 * double(i), 0.02) << i;
            // Ties each logged spawn to one pot seen among the children.
            ASSERT_EQ(xs.size(), spawns.size());
            for (float x : xs) {
                EXPECT_EQ(x, std::floor(x));
                EXPECT_GE(x, int(w / 2 - 340));
                EXPECT_LE(x, int(w / 2 + 340));
            }
        }
    }
}

TEST(CatchingPots, TheCatchRuleTakesTheFirstBodyWithinFiftyAndTheSecondWithinSeventy) {
    GameHarness h;
    enter(h);
    // The first pot comes at 3 s and the second at 6.5 s, so exactly one is there to work with.
    h.step(3.1);
    std::vector<minigame_5_pot*> pots = all<minigame_5_pot>();
    ASSERT_EQ(pots.size(), 1u);
    minigame_5_pot* pot = pots.front();
    minigame_5_cha* boy = game()->boy;
    Node* other = Node::create();  // a falling body tagged as a pot that is no pot
    PhysicsBody* otherBody = PhysicsBody::createBox(engine::Size(50, 50));
    otherBody->setTag(200);
    other->setPhysicsBody(otherBody);
    game()->addChild(other);
    h.frames(1);

    // Says which shape is handed to the contact first. The sideways limit depends on it: 50 for a
    // pot that comes first, 70 for one that comes second, both exclusive.
    enum Order { PotFirst, BoyFirst, OtherFirst };
    struct Case {
        const char* what;
        Order order;
        float dx, y, potVy, boyVy;
        bool caught;
    } cases[] = {
        {"first body, 49 off", PotFirst, 49, 400, -300, 0, true},
        {"first body, 49 off to the left", PotFirst, -49, 400, -300, 0, true},
        {"first body, 50 off", PotFirst, 50, 400, -300, 0, false},
        {"second body, 69 off", BoyFirst, 69, 400, -300, 0, true},
        {"second body, 70 off", BoyFirst, -70, 400, -300, 0, false},
        {"at y 180", PotFirst, 0, 180, -300, 0, false},
        {"just above y 180", PotFirst, 0, 181, -300, 0, true},
        {"falling at 50", PotFirst, 0, 400, -50, 0, false},
        {"the boy falls faster, first", BoyFirst, 0, 400, -300, -300, false},
        {"a slow pot before a falling boy", PotFirst, 0, 400, -30, -300, false},
        {"a falling non-pot tagged as a pot", OtherFirst, 0, 400, 0, 0, false},
    };
    // Each row sets flag, count, places and speeds afresh and runs no frame before the call, so
    // physics cannot shift the values and no row leans on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.clearRecords();
        pot->isCaught = 0;
        game()->clearPoint = 0;
        pot->setPosition(boy->getPositionX() + c.dx, c.y);
        pot->getPhysicsBody()->setVelocity(Vec2(0, c.potVy));
        boy->getPhysicsBody()->setVelocity(Vec2(0, c.boyVy));
        other->setPosition(boy->getPositionX(), 500);
        otherBody->setVelocity(Vec2(0, -300));
        engine::PhysicsContact contact = c.order == PotFirst    ? engine::PhysicsContact(shapeOf(pot), shapeOf(boy))
                                         : c.order == BoyFirst  ? engine::PhysicsContact(shapeOf(boy), shapeOf(pot))
                                                                : engine::PhysicsContact(shapeOf(other), shapeOf(boy));
        // The answer is true whether or not the pot counts as caught; a refused catch does not
        // cancel the contact.
        EXPECT_TRUE(game()->onContactBegin(contact));
        EXPECT_EQ(game()->clearPoint, c.caught ? 1 : 0);
        EXPECT_EQ(pot->isCaught, c.caught ? 1 : 0);
        EXPECT_EQ(h.logged("clearPoint [1]"), c.caught);
        EXPECT_EQ(h.soundPlayed("snd/sfx/pop_small.mp3"), c.caught);
    }
    // a caught pot is not caught twice
    h.clearRecords();
    engine::PhysicsContact again(shapeOf(pot), shapeOf(boy));
    pot->setPosition(boy->getPositionX(), 400);
    pot->getPhysicsBody()->setVelocity(Vec2(0, -300));
    game()->onContactBegin(again);
    EXPECT_EQ(game()->clearPoint, 1);
    EXPECT_FALSE(h.logged("clearPoint [2]"));
}

TEST(CatchingPots, ACaughtPotRidesAlongAMissFallsPastAndALowPotIsCountedOutOnce) {
    GameHarness h;
    enter(h);
    minigame_5_cha* boy = game()->boy;
    const double caughtAt = stackOnBoy(h, 1, 8);
    ASSERT_GT(caughtAt, 0);
    EXPECT_TRUE(h.logged("clearPoint [1]"));
    EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
    // The voice is expected no sooner than 0.18 s after the catch, so this wait is just long
    // enough to include it.
    h.step(0.25);
    bool voiced = false;
    // Which of the four pot voices is spoken is not fixed, so any one of them will do.
    for (int v = 0; v < 4; ++v)
        if (h.timeOf("sound", "snd/suchef/suchef_pot_" + std::to_string(v) + "_0.mp3") >= caughtAt + 0.18) voiced = true;
    EXPECT_TRUE(voiced);
    minigame_5_pot* caught = all<minigame_5_pot>().front();
    ASSERT_EQ(caught->isCaught, 1);
    h.step(0.5);
    // Above 200 the pot still counts as riding; below that height it would be counted out.
    EXPECT_GT(caught->getPositionY(), 200);

    // walking right carries it 10 a frame with the boy
    const float potX = caught->getPositionX(), boyX = boy->getPositionX();
    h.touchDown(0, 1000, 300);
    h.frames(10);
    h.touchUp(0, 1000, 300);
    h.frames(1);
    // Ten frames of 10 points. The boy must match to a hundredth, while the pot on top is allowed
    // a whole point of drift.
    EXPECT_NEAR(boy->getPositionX() - boyX, 100, 0.01f);
    EXPECT_NEAR(caught->getPositionX() - potX, 100, 1.0f);
    EXPECT_EQ(caught->isCaught, 1);
    EXPECT_NEAR(boy->getRotation(), 0, 1e-3);

    // the next pot well away from the boy falls past him to the floor, uncounted, and goes
    while (all<minigame_5_pot>().size() < 2) h.frames(1);
    minigame_5_pot* miss = nullptr;
    for (minigame_5_pot* p : all<minigame_5_pot>())
        if (p != caught) miss = p;
    // 300 points off is far outside both catch limits.
    miss->setPositionX(boy->getPositionX() - 300);
    double below150 = -1;
    for (int f = 0; f < 60 * 6 && below150 < 0; ++f) {
        h.frames(1);
        if (miss->getPositionY() < 150) below150 = h.time();
    }
    ASSERT_GT(below150, 0);
    EXPECT_EQ(game()->clearPoint, 1);
    EXPECT_EQ(miss->isCaught, 0);
    // Keeps the pot alive after its parent lets it go, so that getParent can still be read;
    // release below gives this hold back.
    miss->retain();
    // The pot goes 2.5 s after dropping below 150: it is still attached at 2.4 s and detached at
    // 2.6 s.
    h.step(2.4);
    EXPECT_NE(miss->getParent(), nullptr);
    h.step(0.2);
    EXPECT_EQ(miss->getParent(), nullptr);
    miss->release();

    // the caught pot slid off below y 200: counted out once
    caught->setPosition(boy->getPositionX() + 300, 190);
    h.frames(1);
    EXPECT_EQ(game()->clearPoint, 0);
    EXPECT_EQ(caught->isCaught, 0);
    // Half a second more below the limit must not take the count to -1; the cleared isCaught flag
    // marks the pot as already counted out.
    h.frames(30);
    EXPECT_EQ(game()->clearPoint, 0);
}

TEST(CatchingPots, SevenCatchesCheerFiveSecondsLaterAndReturnToTheKitchenThreeAfterThat) {
    GameHarness h;
    enter(h);
    minigame_5_cha* boy = game()->boy;
    ASSERT_GT(stackOnBoy(h, 3), 0);
    EXPECT_FALSE(boy->sweatMovie->isVisible());
    // Only one further catch is needed here. The sweat shows from the fourth pot on, not at the
    // third.
    ASSERT_GT(stackOnBoy(h, 4), 0);
    EXPECT_TRUE(boy->sweatMovie->isVisible());
    // walking with four caught plays "ohno"
    h.touchDown(0, 1000, 300);
    h.frames(2);
    h.touchUp(0, 1000, 300);
    h.frames(1);
    EXPECT_EQ(boy->movie->lwf->currentLabel("mini05_boy"), "ohno");
    const double seventh = stackOnBoy(h, 7);
    ASSERT_GT(seventh, 0);
    for (int k = 1; k <= 7; ++k) EXPECT_TRUE(h.logged("clearPoint [" + std::to_string(k) + "]")) << k;
    // upright under seven landings, to well below a thousandth of a degree
    EXPECT_LT(maxBoyTilt, 1e-3f);
    // The hand-over is due 8 s after the seventh catch, so 12 s leaves room for it.
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 12));

    const std::vector<double> cheers = timesOf(h, "sound", "snd/sfx/children.mp3");
    ASSERT_EQ(cheers.size(), 1u);
    EXPECT_NEAR(cheers[0] - seventh, 5, 0.02);
    EXPECT_EQ(count(h.logLines(), "minigame_5_main::CheckSuccess()"), 1);
    const std::vector<double> handOver = timesOf(h, "scene", "LoadingScene<kitchen_main>");
    ASSERT_EQ(handOver.size(), 1u);
    EXPECT_NEAR(handOver[0] - seventh, 8, 0.05);
    // no pot after the success but the one already on its way
    int later = 0;
    // A spawn already scheduled when the cheer starts may still happen, hence at most one rather
    // than none.
    for (double t : timesOf(h, "log", "minigame_5_main::createPot()")) later += t > cheers[0];
    EXPECT_LE(later, 1);
}

TEST(CatchingPots, ReachingSevenAgainAfterADropStillGivesOneSuccessAndOneHandOver) {
    GameHarness h;
    enter(h);
    const double seventh = stackOnBoy(h, 7);
    ASSERT_GT(seventh, 0);
    // the top pot slides off (six), and is caught again at once (seven again)
    minigame_5_pot* top = nullptr;
    // Picks the highest of the caught pots, the one that can leave without others resting on it.
    for (minigame_5_pot* p : all<minigame_5_pot>())
        if (p->isCaught && (!top || p->getPositionY() > top->getPositionY())) top = p;
    ASSERT_NE(top, nullptr);
    const float boyX = game()->boy->getPositionX();
    top->setPosition(boyX + 300, 190);
    h.frames(1);
    ASSERT_EQ(game()->clearPoint, 6);
    // Straight above the boy, over y 180 and falling at 300, the pot meets the catch rule, so the
    // hand-made contact counts at once.
    top->setPosition(boyX, 700);
    top->getPhysicsBody()->setVelocity(Vec2(0, -300));
    engine::PhysicsContact contact(shapeOf(top), shapeOf(game()->boy));
    game()->onContactBegin(contact);
    ASSERT_EQ(game()->clearPoint, 7);
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 14));
    // Three more seconds in the kitchen give a second hand-over time to show up in the records.
    h.step(3);
    EXPECT_EQ(count(h.logLines(), "minigame_5_main::CheckSuccess()"), 1);
    EXPECT_EQ(count(h.sounds(), "snd/sfx/children.mp3"), 1);
    EXPECT_EQ(timesOf(h, "scene", "LoadingScene<kitchen_main>").size(), 1u);
    EXPECT_EQ(timesOf(h, "scene", "kitchen_main").size(), 1u);
}
