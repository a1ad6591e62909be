/*
 * Plays the frying-pan minigame in order of its own clock: set-up, fire at 2 s, pot, lid and oil
 * at 6 s, a lid tap, eleven heating steps, four pieces of food, then plating and the next round.
 * Tests take times from the set-up voice or the lid tap and look just before and just after each
 * moment, so a change in timing shows up. Most reach the food through bringFood() and then still
 * the pieces, because the random kicks would otherwise spoil the touch positions and speeds they
 * compare. Touches go through the harness and are handled in the next frame. The last test
 * compares drawn pixels and needs an offscreen GL context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/node/Scene.h"
#include "engine/texture/Texture2D.h"
#include "frame/LoadingScene.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/platform/InputQueue.h"
#include "engine/renderer/Renderer.h"
#include "harness/FramePixels.h"
#include "harness/GameHarness.h"
#include "minigames/minigame1/minigame_1_food.h"
#include "minigames/minigame1/minigame_1_main.h"

using engine::Node;
using engine::Vec2;

namespace {

minigame_1_main* pan() { return minigame_1_main::sharedminigame_1_main(); }

// The width has to be known before the harness is built, since several positions in the pan depend
// on it; the seed fixes the random food and kicks.
GameHarness::Options sized(float width, long seed = 1) {
    GameHarness::Options o;
    o.width = width;
    o.seed = seed;
    return o;
}

// Enters the frying pan; returns the time of its set-up (its start voice).
double enter(GameHarness& h) {
    engine::Director::getInstance()->replaceScene(LoadingScene<minigame_1_main>::scene());
    // EXPECT is used because ASSERT cannot leave a function that returns a value; a failed entry
    // shows up again as a negative start time.
    EXPECT_TRUE(h.runUntilScene("minigame_1_main", 3));
    return h.timeOf("sound", "snd/suchef/suchef_minigame1_start_0.mp3");
}

// Aims at an absolute time, so frames spent on taps in between do not add up to a drift. A time
// already past does nothing.
void stepTo(GameHarness& h, double t) {
    if (t > h.time()) h.step(t - h.time());
}

// Reads the children afresh each time: a plated piece is no longer among them, while pointers in
// an older list are not updated.
std::vector<minigame_1_food*> pieces() {
    std::vector<minigame_1_food*> out;
    for (Node* c : pan()->getChildren())
        if (auto* f = dynamic_cast<minigame_1_food*>(c)) out.push_back(f);
    return out;
}

Vec2 centre() { return Vec2(pan()->visibleSize.width / 2, pan()->visibleSize.height / 2); }

// Taps the lid where it is; returns the time of the tap.
double tapLid(GameHarness& h) {
    // Aims at the lid's present place, which is off the pan's centre once the lid has moved aside.
    // The lid exists only from 6 s after the set-up, so earlier calls would dereference null.
    const Vec2 at = pan()->potLid->getPosition();
    h.tap(at.x, at.y);
    return h.time();
}

// Enters, taps the lid once the pot is up and waits for the first round; returns the lid tap's time.
double bringFood(GameHarness& h) {
    const double t0 = enter(h);
    // The pot comes at 6 s and has finished rising by 6.6 s. Eleven heating steps of 0.5 s take
    // 5.5 s, so 5.6 s after the tap the food has just arrived.
    stepTo(h, t0 + 6.6);
    const double tap = tapLid(h);
    stepTo(h, tap + 5.6);
    EXPECT_EQ(pieces().size(), 4u);
    return tap;
}

// The circle radius of a body with one circle shape.
float radiusOf(engine::PhysicsBody* b) {
    EXPECT_EQ(b->getShapes().size(), 1u);
    EXPECT_EQ(b->getShapes()[0]->getType(), engine::PhysicsShape::Type::CIRCLE);
    // Solves area = pi * r * r for r; an area of about 11310 gives 60.
    return std::sqrt(b->getShapes()[0]->getArea() / 3.14159265f);
}

// A point about 80 from the piece, inside the pan, on no piece's picture.
Vec2 freeSpotBeside(minigame_1_food* piece) {
    // Tries 24 directions, 15 degrees apart, turning degrees into radians by 0.0174533. The limit
    // of 200 keeps the spot inside the ring's inner edge at 250 - 30 = 220.
    for (int a = 0; a < 360; a += 15) {
        Vec2 at = piece->getPosition() + Vec2(80 * std::cos(float(a) * 0.0174533f), 80 * std::sin(float(a) * 0.0174533f));
        bool free = at.distance(centre()) < 200;
        for (minigame_1_food* f : pieces()) {
            // Testing in the piece's own space takes its turn and scale into account, so a plain
            // rectangle check is enough. The stroke must not begin on a piece, or it would pick
            // that piece up instead of stirring.
            Vec2 l = f->convertToNodeSpace(at);
            const engine::Size& cs = f->getContentSize();
            if (l.x >= 0 && l.y >= 0 && l.x <= cs.width && l.y <= cs.height) free = false;
        }
        if (free) return at;
    }
    ADD_FAILURE() << "no free spot beside the piece";
    return centre();
}

// Picks the piece up with touch id, drags it to `to` over a few frames; leaves the touch down.
void pickAndDrag(GameHarness& h, int id, minigame_1_food* f, Vec2 to) {
    // The start is copied before the touch, because the piece follows the finger afterwards. The
    // four moves cover a quarter of the way each, and the last one is at `to`.
    const Vec2 from = f->getPosition();
    h.touchDown(id, from.x, from.y);
    h.frames(1);
    for (int i = 1; i <= 4; ++i) {
        const Vec2 p = from + (to - from) * (float(i) / 4);
        h.touchMove(id, p.x, p.y);
        h.frames(1);
    }
}

void dropAt(GameHarness& h, int id, minigame_1_food* f, Vec2 to) {
    pickAndDrag(h, id, f, to);
    // Released where the last move was, so the piece's place at the release is the `to` that the
    // tests measure distances from.
    h.touchUp(id, to.x, to.y);
    h.frames(1);
}

// Stills every piece where it is: no pending kick or turn, no speed.
void still(const std::vector<minigame_1_food*>& foods) {
    for (minigame_1_food* f : foods) {
        // Stopping the actions matters as much as clearing the speed: a kick still waiting in an
        // action would set the piece moving again later.
        f->stopAllActions();
        f->getPhysicsBody()->setVelocity(Vec2());
        f->getPhysicsBody()->setAngularVelocity(0);
    }
}

// Looping effects still playing, from the recorded audio calls.
std::vector<std::string> loopsPlaying(GameHarness& h) {
    // Replays the recorded calls in order, adding a loop when it starts and dropping it when its
    // id or everything is stopped. What is left is playing now, and a loop started twice is listed
    // twice.
    std::vector<std::pair<unsigned, std::string>> playing;
    for (const engine::AudioCall& c : h.audio()->calls) {
        if (c.op == "effect-play" && c.loop) playing.emplace_back(c.id, c.path);
        if (c.op == "effect-stop-all") playing.clear();
        // After an erase the next entry slides into the same index, so i steps back first. At
        // index 0 it wraps round and the loop's ++i brings it to 0 again, which is well defined
        // for size_t.
        if (c.op == "effect-stop")
            for (size_t i = 0; i < playing.size(); ++i)
                if (playing[i].first == c.id) playing.erase(playing.begin() + long(i--));
    }
    std::vector<std::string> out;
    for (auto& p : playing) out.push_back(p.second);
    return out;
}

}  // namespace

TEST(FryingPan, TheFireLightsAtTwoSecondsAndThePotLidAndOilRiseAtSix) {
    GameHarness h;
    const double t0 = enter(h);
    ASSERT_GE(t0, 0);
    const float w = 1024, hh = 768;
    // the ring of 72 static circles of 30 and the stirrer of 50 on its last place
    std::vector<engine::PhysicsBody*> ring;
    for (Node* c : pan()->getChildren())
        if (c->getPhysicsBody() && c != pan()->stirrer) ring.push_back(c->getPhysicsBody());
    // One circle every 5 degrees makes 360 / 5 = 72. The stirrer has a body too, so it is left out
    // of the count.
    ASSERT_EQ(ring.size(), 72u);
    for (size_t i = 0; i < ring.size(); ++i) {
        // Circle i stands at 5 * i degrees. Neighbours are about 22 apart with a radius of 30, so
        // they overlap and leave no gap for a piece.
        const float a = float(i) * 5 * 3.14159265f / 180;
        EXPECT_NEAR(ring[i]->getNode()->getPosition().distance(Vec2(w / 2 + 250 * std::cos(a), hh / 2 + 250 * std::sin(a))), 0, 0.01f);
        EXPECT_FALSE(ring[i]->isDynamic());
        EXPECT_NEAR(radiusOf(ring[i]), 30, 0.01f);
    }
    EXPECT_NEAR(radiusOf(pan()->stirrer->getPhysicsBody()), 50, 0.01f);
    EXPECT_EQ(pan()->stirrer->getPosition(), ring.back()->getNode()->getPosition());

    h.tap(w / 2, hh / 2);  // before the pot: nothing
    // The two looks, 0.05 s either side of the 2 s mark, pin the moment the fire appears to within
    // a few frames.
    stepTo(h, t0 + 1.95);
    EXPECT_EQ(pan()->fireMovie, nullptr);
    stepTo(h, t0 + 2.05);
    ASSERT_NE(pan()->fireMovie, nullptr);
    EXPECT_NEAR(h.timeOf("sound", "snd/sfx/fire2.wav") - t0, 2, 0.02);
    EXPECT_EQ(pan()->fireMovie->getPosition(), Vec2(w / 2 - 250, hh / 2 + 250));
    EXPECT_EQ(pan()->fireMovie->lwf->currentLabel("mini_fire"), "turn_on");
    stepTo(h, t0 + 4);  // turn_on, then stay_on for good
    EXPECT_EQ(pan()->fireMovie->lwf->currentLabel("mini_fire"), "stay_on");

    stepTo(h, t0 + 5.95);
    EXPECT_EQ(pan()->potLid, nullptr);
    // The counter stands at 1000 until the pot comes and drops to 0 with it; the heating then
    // counts up from there.
    EXPECT_EQ(pan()->heatTicks, 1000);
    stepTo(h, t0 + 6.05);
    ASSERT_NE(pan()->potLid, nullptr);
    ASSERT_NE(pan()->oilRipple, nullptr);
    EXPECT_EQ(pan()->heatTicks, 0);  // at once, while everything still rises
    EXPECT_TRUE(pan()->isPotReady);
    // Only 0.05 s into its rise the lid is still below -16, under the bottom of the screen,
    // although the pot already counts as ready.
    EXPECT_LT(pan()->potLid->getPositionY(), hh / 2 - 400);
    EXPECT_TRUE(h.soundPlayed("snd/suchef/suchef_1_0.mp3"));
    stepTo(h, t0 + 6.6);
    EXPECT_EQ(pan()->potLid->getPosition(), Vec2(w / 2, hh / 2));
    EXPECT_EQ(pan()->potLid->getLocalZOrder(), 10);
    EXPECT_EQ(pan()->oilRipple->getPosition(), Vec2(w / 2, hh / 2));
    EXPECT_EQ(pan()->oilRipple->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(pan()->oilRipple->getLocalZOrder(), 5);
    EXPECT_EQ(pan()->oilRipple->wave().gridSideLen(), 8);
    EXPECT_FALSE(h.soundPlayed("snd/sfx/mole.mp3"));  // the early tap did nothing
}

TEST(FryingPan, ALidTapHeatsInElevenStepsThenTheFoodArrivesAndTheOilBoils) {
    GameHarness h;
    const double t0 = enter(h);
    stepTo(h, t0 + 6.2);  // the lid still rises, but stands at w/2 already
    // Empties the records so that the exact list below holds nothing but the sounds of the tap.
    h.clearRecords();
    const double tap = tapLid(h);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/sfx/mole.mp3"});
    h.step(0.4);
    EXPECT_EQ(pan()->potLid->getPosition(), Vec2(0, 768));
    EXPECT_EQ(pan()->heatTicks, 0);
    h.clearRecords();
    h.tap(512, 384);  // the lid has moved aside: no second heating
    for (int step = 1; step <= 11; ++step) {
        SCOPED_TRACE("heating step " + std::to_string(step));
        // Step 1 is looked at 0.45 s and 0.55 s after the tap, where the count must be 0 and then
        // 1. The food must not exist before the eleventh step.
        stepTo(h, tap + 0.5 * step - 0.05);
        EXPECT_EQ(pan()->heatTicks, step - 1);
        EXPECT_EQ(pieces().size(), 0u);
        stepTo(h, tap + 0.5 * step + 0.05);
        EXPECT_EQ(pan()->heatTicks, step);
        h.tap(512, 384);  // taps during the heating do nothing
    }
    ASSERT_EQ(pieces().size(), 4u);
    int moles = 0;
    for (const std::string& s : h.sounds()) moles += s == "snd/sfx/mole.mp3";
    EXPECT_EQ(moles, 1);  // the food's arrival; no tap after the first reached the lid
    EXPECT_EQ(loopsPlaying(h), std::vector<std::string>{"snd/sfx/fri.mp3"});
    h.step(3);
    EXPECT_EQ(pan()->heatTicks, 11);  // no step after the eleventh

    // the boil keeps the surface moving: without presses the wave would die down
    h.step(20);
    // Takes the largest height in either direction over the whole grid, since a ripple has crests
    // as well as troughs.
    float deepest = 0;
    for (const auto& row : pan()->oilRipple->wave().current()->m_rows)
        for (float v : row) deepest = std::max(deepest, std::fabs(v));
    EXPECT_GT(deepest, 50);
}

TEST(FryingPan, TheLidGoesUnderTheBackButtonOnWideScreens) {
    GameHarness h(sized(1366));
    const double t0 = enter(h);
    stepTo(h, t0 + 6.6);
    tapLid(h);
    h.step(0.5);
    // At a width of 1366 the lid stops 50 in from the top left corner; at 1024 the test above
    // finds it right in the corner.
    EXPECT_EQ(pan()->potLid->getPosition(), Vec2(50, 768 - 50));
}

TEST(FryingPan, FourPiecesOfOneFoodArriveInsideTheRingAsCircleBodies) {
    // The food is drawn at random, so several seeds check that the rules do not hang on one draw.
    for (long seed : {1L, 2L, 3L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameHarness h(sized(1024, seed));
        const double tap = bringFood(h);
        std::vector<minigame_1_food*> foods = pieces();
        ASSERT_EQ(foods.size(), 4u);
        // Offsets from the pan's centre in the order the pieces are added as children, which is
        // also the order pieces() returns.
        const Vec2 at[4] = {{40, 40}, {-50, -50}, {60, -50}, {-40, 50}};
        const int type = foods[0]->foodType;
        EXPECT_TRUE(type >= 1 && type <= 5);
        for (size_t i = 0; i < 4; ++i) {
            minigame_1_food* f = foods[i];
            EXPECT_EQ(f->foodType, type);
            EXPECT_EQ(f->getLocalZOrder(), 3);
            EXPECT_LT(f->getPosition().distance(centre() + at[i]), 25);  // barely moved in the first frames
            ASSERT_NE(f->getPhysicsBody(), nullptr);
            EXPECT_TRUE(f->getPhysicsBody()->isDynamic());
            EXPECT_NEAR(radiusOf(f->getPhysicsBody()), 60, 0.01f);
            // Density times area: 0.2 * pi * 60 * 60 is about 2262.
            EXPECT_NEAR(f->getPhysicsBody()->getMass(), 0.2f * 3.14159265f * 3600, 1);
        }
        // the plate comes 1 s later
        ASSERT_NE(pan()->plateSprite, nullptr);
        // The food lands 5.5 s after the tap. At 0.95 s after that the plate still waits beyond
        // the top right corner at (1424, 1168); at 1.65 s it has come in to (1004, 748).
        stepTo(h, tap + 5.5 + 0.95);
        EXPECT_EQ(pan()->plateSprite->getPosition(), Vec2(1024 + 400, 768 + 400));
        stepTo(h, tap + 5.5 + 1.65);
        EXPECT_EQ(pan()->plateSprite->getPosition(), Vec2(1024 - 20, 768 - 20));
        // kicked about, they stay in the pan
        h.step(15);
        // The ring's circles reach inwards to 250 - 30 = 220, so a centre farther out than that
        // would mean a piece had got into or through the ring.
        for (minigame_1_food* f : pieces()) EXPECT_LT(f->getPosition().distance(centre()), 250 - 30);
        EXPECT_EQ(pieces().size(), 4u);
    }
}

TEST(FryingPan, EachFoodReachesItsLooksAtItsOwnFrames) {
    // One row for each food type, with the total frame counts at which its second, third and
    // fourth looks begin.
    const int frames[5][3] = {{80, 330, 510}, {180, 410, 620}, {120, 410, 580}, {150, 350, 650}, {100, 410, 610}};
    GameHarness h;
    enter(h);
    for (int type = 1; type <= 5; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        char picture[64];
        std::snprintf(picture, sizeof picture, "img/mini_game/vorlin_mini01_food_%d_1.png", type);
        minigame_1_food* f = minigame_1_food::gameWithName(picture, type);
        ASSERT_NE(f, nullptr);
        pan()->addChild(f, 3);
        EXPECT_EQ(f->look2Sprite->getOpacity(), 0);
        EXPECT_EQ(f->look4Sprite->getLocalZOrder(), 3);
        int done = 0;
        for (int stage = 0; stage < 3; ++stage) {
            // The counts are totals, so the frames already run are taken off. For type 1 that is
            // 79 frames with no change, one more to reach 80, then 330 - 1 - 80 = 249 before the
            // next check.
            h.frames(frames[type - 1][stage] - 1 - done);
            EXPECT_EQ(f->cookStage, stage);
            h.frames(1);
            EXPECT_EQ(f->cookStage, stage + 1);
            EXPECT_EQ(f->cookFrames, float(frames[type - 1][stage]));
            done = frames[type - 1][stage];
        }
        // The looks fade into each other, so the opacities are read only after the last fade has
        // had time to end.
        h.step(1.1);
        EXPECT_EQ(f->look4Sprite->getOpacity(), 255);
        EXPECT_EQ(f->look3Sprite->getOpacity(), 0);
        EXPECT_EQ(f->look2Sprite->getOpacity(), 0);
        EXPECT_EQ(f->getOpacity(), 0);
        EXPECT_EQ(f->cookStage, 3);
        // Takes the piece away so that the next type cooks alone in the pan.
        f->removeFromParent();
    }
}

TEST(FryingPan, AHeldPieceDoesNotCookAndResumesWhenDroppedBack) {
    GameHarness h;
    bringFood(h);
    std::vector<minigame_1_food*> foods = pieces();
    still(foods);
    minigame_1_food* f = foods[0];
    h.clearRecords();
    pickAndDrag(h, 1, f, centre());
    EXPECT_TRUE(f->isHeld);
    EXPECT_TRUE(pan()->isHolding);
    EXPECT_FALSE(f->getPhysicsBody()->isDynamic());
    EXPECT_FALSE(f->getPhysicsBody()->isGravityEnabled());
    // With nothing plated yet this is 11, above the pieces lying in the pan and the lid at 10. It
    // grows with plateZ as pictures pile up on the plate.
    EXPECT_EQ(f->getLocalZOrder(), pan()->plateZ + 11);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/sfx/pop_small.mp3"});
    // Three seconds are about 180 frames, far more than a piece could gain unnoticed if it went on
    // cooking in the hand.
    const float frames = f->cookFrames;
    h.step(3);
    EXPECT_EQ(f->cookFrames, frames);
    EXPECT_EQ(f->getPosition(), centre());
    h.touchUp(1, centre().x, centre().y);
    h.frames(1);
    EXPECT_FALSE(f->isHeld);
    EXPECT_FALSE(pan()->isHolding);
    EXPECT_EQ(f->getLocalZOrder(), 4);
    EXPECT_TRUE(f->getPhysicsBody()->isDynamic());
    EXPECT_TRUE(f->getPhysicsBody()->isGravityEnabled());
    h.frames(10);
    // Ten frames ran after the release, so the count must have grown by more than nine, carrying
    // on from where it stood and not from zero.
    EXPECT_GT(f->cookFrames, frames + 9);
}

// 280 itself still counts as in the pan, so 281 and 280 lie on the two sides of the limit, and 150
// is a plain drop well inside.
TEST(FryingPan, APieceReleasedPast280GlidesBackAndIsKickedOneAt280Rests) {
    struct Case {
        float distance;
        bool glides;
    } cases[] = {{281, true}, {280, false}, {150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("released " + std::to_string(c.distance) + " from the centre");
        GameHarness h;
        bringFood(h);
        std::vector<minigame_1_food*> foods = pieces();
        still(foods);
        minigame_1_food* f = foods[0];
        for (size_t i = 1; i < foods.size(); ++i) foods[i]->removeFromParent();  // nothing in its way
        // For 281 this is (231, 384), more than 800 from the plate's corner, so the drop cannot be
        // taken for a plating.
        const Vec2 to = centre() + Vec2(-c.distance, 0);  // to the left, away from the plate corner
        dropAt(h, 1, f, to);
        EXPECT_FALSE(f->isHeld);
        if (c.glides) {
            EXPECT_FALSE(f->getPhysicsBody()->isDynamic());  // not during the glide
            // The piece is not yet dynamic about 0.27 s after the release and is by 0.37 s, so the
            // glide ends between the two.
            h.step(0.25);
            EXPECT_FALSE(f->getPhysicsBody()->isDynamic());
            h.step(0.1);
            EXPECT_TRUE(f->getPhysicsBody()->isDynamic());
            EXPECT_GT(f->getPhysicsBody()->getVelocity().length(), 40);  // the kick, about 88 on each axis
            // A kick of about 88 on both axes has a length of about 124. A higher speed would mean
            // that the glide's own motion had been handed on to the body.
            EXPECT_LT(f->getPhysicsBody()->getVelocity().length(), 200);  // not the glide's speed
        } else {
            EXPECT_TRUE(f->getPhysicsBody()->isDynamic());
            EXPECT_EQ(f->getPhysicsBody()->getVelocity(), Vec2());  // no kick, no throw
            EXPECT_EQ(f->getPosition(), to);
        }
    }
}

TEST(FryingPan, PickingUpAGlidingPieceCancelsItsGlideAndPendingReset) {
    GameHarness h;
    bringFood(h);
    std::vector<minigame_1_food*> foods = pieces();
    still(foods);
    minigame_1_food* f = foods[0];
    // 300 is past the limit of 280, so this release starts a glide.
    dropAt(h, 1, f, centre() + Vec2(-300, 0));
    h.step(0.1);  // gliding back
    ASSERT_FALSE(f->getPhysicsBody()->isDynamic());
    const float rotation = f->getRotation();
    // This place is sqrt(200 * 200 + 150 * 150) = 250 from the centre, within 280, so the release
    // further down leaves the piece there with no new glide. The wait that follows is long enough
    // for anything left of the first one to fire.
    pickAndDrag(h, 2, f, centre() + Vec2(-200, -150));
    h.step(1);  // well past the glide's end and its reset
    EXPECT_TRUE(f->isHeld);
    EXPECT_FALSE(f->getPhysicsBody()->isDynamic());
    EXPECT_EQ(f->getPosition(), centre() + Vec2(-200, -150));
    EXPECT_EQ(f->getRotation(), rotation);  // no kick's turn
    h.touchUp(2, centre().x - 200, centre().y - 150);
    h.frames(1);
    EXPECT_TRUE(f->getPhysicsBody()->isDynamic());
    EXPECT_EQ(f->getPhysicsBody()->getVelocity(), Vec2());
}

TEST(FryingPan, OnlyTheHoldingTouchFreesTheHandSoOnePieceIsHeldAtATime) {
    GameHarness h;
    bringFood(h);
    std::vector<minigame_1_food*> foods = pieces();
    still(foods);
    pickAndDrag(h, 1, foods[0], centre() + Vec2(-150, 0));
    ASSERT_TRUE(pan()->isHolding);
    // a second finger taps elsewhere and lifts
    h.touchDown(2, 100, 100);
    h.frames(1);
    h.touchUp(2, 100, 100);
    h.frames(1);
    EXPECT_TRUE(pan()->isHolding);
    // a third finger cannot take another piece
    const Vec2 other = foods[1]->getPosition();
    h.touchDown(3, other.x, other.y);
    h.frames(1);
    h.touchMove(3, other.x + 30, other.y);
    h.frames(1);
    EXPECT_FALSE(foods[1]->isHeld);
    // If the third finger had taken the piece, it would now lie exactly 30 to the right.
    EXPECT_NE(foods[1]->getPosition(), other + Vec2(30, 0));
    // nor stir
    const Vec2 parked = pan()->stirrer->getPosition();
    // 100 from the centre is well within the stirrer's reach of 260, so only the occupied hand can
    // be what keeps it parked.
    h.touchMove(3, centre().x, centre().y + 100);
    h.frames(1);
    EXPECT_EQ(pan()->stirrer->getPosition(), parked);
    h.touchUp(3, centre().x, centre().y + 100);
    h.frames(1);
    EXPECT_TRUE(pan()->isHolding);
    h.touchUp(1, centre().x - 150, centre().y);
    h.frames(1);
    EXPECT_FALSE(pan()->isHolding);
    EXPECT_FALSE(foods[0]->isHeld);
}

TEST(FryingPan, ACancelledDragPutsThePieceDownAndFreesTheHand) {
    GameHarness h;
    bringFood(h);
    std::vector<minigame_1_food*> foods = pieces();
    still(foods);
    // This is (944, 688), about 113 from the corner and well inside the plating distance, so an
    // ordinary release here would plate the piece. Only the cancel makes the difference.
    const Vec2 corner(1024 - 80, 768 - 80);
    pickAndDrag(h, 1, foods[0], corner);
    engine::InputQueue::getInstance()->touchCancelled(1, corner);
    h.frames(1);
    EXPECT_EQ(pieces().size(), 4u);  // not plated
    EXPECT_FALSE(foods[0]->isHeld);
    EXPECT_FALSE(pan()->isHolding);
    h.step(0.5);
    EXPECT_TRUE(foods[0]->getPhysicsBody()->isDynamic());  // glided back into the pan
    // Back inside the ring's inner edge, 250 - 30 = 220 from the centre.
    EXPECT_LT(foods[0]->getPosition().distance(centre()), 220);
}

TEST(FryingPan, StirringMovesTheStirrerPressesTheOilAndPushesThePieces) {
    GameHarness h;
    bringFood(h);
    std::vector<minigame_1_food*> foods = pieces();
    h.step(1);  // the last pop is over
    still(foods);
    // Two frames let the stilled bodies settle, so that `before` is a place the piece keeps until
    // the stirrer reaches it.
    h.frames(2);
    minigame_1_food* f = foods[0];
    const Vec2 before = f->getPosition();
    const Vec2 from = freeSpotBeside(f);
    h.touchDown(5, from.x, from.y);
    h.frames(1);
    // the stroke's first move puts the stirrer under the finger at once
    h.touchMove(5, from.x + 1, from.y);
    h.frames(1);
    EXPECT_EQ(pan()->stirrer->getPosition(), Vec2(from.x + 1, from.y));
    // The first move places the stirrer without giving it speed, so it cannot shoot through the
    // pieces on its way from where it was parked.
    EXPECT_EQ(pan()->stirrer->getPhysicsBody()->getVelocity(), Vec2(0, 0));
    // then it is pulled after the finger, through the piece and on past it
    const Vec2 through = before + (before - from);
    // `through` mirrors the start about the piece, some 80 beyond it: a start at (632, 424) and a
    // piece at (552, 424) give (472, 424). The stroke therefore crosses the piece in the middle.
    for (int i = 1; i <= 10; ++i) {
        const Vec2 p = from + (through - from) * (float(i) / 10);
        h.touchMove(5, p.x, p.y);
        h.frames(1);
        EXPECT_LE(pan()->stirrer->getPhysicsBody()->getVelocity().length(), engine::PhysicsWorld::kMaxSpeed + 1);
    }
    // The stirrer trails the finger because its speed is limited, so it is given time to catch up
    // before its place is compared.
    h.frames(20);
    EXPECT_LT(pan()->stirrer->getPosition().distance(through), 1);
    EXPECT_FALSE(f->isHeld);
    EXPECT_GT(f->getPosition().distance(before), 20);
    // beyond 260 from the centre the stirrer stays
    const Vec2 rest = pan()->stirrer->getPosition();
    // One unit past the reach of 260. The finger may go there, but the stirrer keeps its last
    // place until the release parks it at (-100, -100).
    h.touchMove(5, centre().x + 261, centre().y);
    h.frames(1);
    EXPECT_LT(pan()->stirrer->getPosition().distance(rest), 1);
    h.touchUp(5, centre().x + 261, centre().y);
    h.frames(1);
    EXPECT_EQ(pan()->stirrer->getPosition(), Vec2(-100, -100));
    h.step(2);
    for (minigame_1_food* p : pieces()) EXPECT_LT(p->getPosition().distance(centre()), 250 - 30);
}

TEST(FryingPan, TheStirPressesTheOilWhereTheFingerIs) {
    GameHarness h;
    const double t0 = enter(h);
    stepTo(h, t0 + 6.6);
    // the oil lies above the pan centre (anchored at its bottom middle)
    const Vec2 p = centre() + Vec2(20, 100);
    // The touch is 20 right of and 100 above the pan's centre, on the oil, which spreads upwards
    // from there.
    h.touchDown(1, p.x, p.y);
    h.frames(1);
    // No frame follows this move yet: it waits in the queue, so `before` below still reads the
    // untouched surface.
    h.touchMove(1, p.x + 2, p.y);
    ens::CrippleSprite* oil = pan()->oilRipple;
    const Vec2 local = oil->getParentToNodeTransform().apply(p + Vec2(2, 0));
    // Rows count down from the top of the picture while y grows upwards, hence the height minus y.
    // With cells of 8 and an oil 260 high, a touch 100 above its bottom falls in row (260 - 100) /
    // 8 = 20.
    const float L = oil->wave().gridSideLen();
    const int row = int(std::lround((oil->getContentSize().height - local.y) / L)), col = int(std::lround(local.x / L));
    const float before = oil->wave().current()->m_rows[size_t(row)][size_t(col)];
    h.frames(1);  // the move is handled before the frame's wave step
    float lowest = 0;
    // Looks one cell around the target and in both wave buffers, because the frame's wave step may
    // already have spread the press and changed which buffer is the current one.
    for (int i = row - 1; i <= row + 1; ++i)
        for (int j = col - 1; j <= col + 1; ++j)
            for (auto* b : {oil->wave().current(), oil->wave().previous()})
                lowest = std::min(lowest, b->m_rows[size_t(i)][size_t(j)]);
    EXPECT_EQ(before, 0);
    EXPECT_LT(lowest, -100);
}

TEST(FryingPan, PlatingUsesTheCornerDistanceOfTheScreenWidth) {
    // The plating distance grows from 350 to 420 once the screen is 1050 wide, so the two widths
    // stand on either side of that step.
    struct Case {
        float width;
        float radius;
    } cases[] = {{1049, 350}, {1050, 420}};
    for (const Case& c : cases) {
        for (float off : {-1.0f, 1.0f}) {
            SCOPED_TRACE("width " + std::to_string(c.width) + " at " + std::to_string(c.radius + off));
            GameHarness h(sized(c.width));
            bringFood(h);
            std::vector<minigame_1_food*> foods = pieces();
            still(foods);
            const Vec2 corner(c.width, 768);
            // Walks from the corner towards the pan's centre by the wanted distance. At a width of
            // 1049 the two are about 650 apart, so 349 from the corner is a factor of about 0.54.
            // One unit inside must plate the piece and one outside must not.
            const Vec2 to = corner + (centre() - corner) * ((c.radius + off) / centre().distance(corner));
            dropAt(h, 1, foods[0], to);
            EXPECT_EQ(pieces().size(), off < 0 ? 3u : 4u);
            EXPECT_EQ(pan()->platedCount, off < 0 ? 1 : 0);
        }
    }
}

TEST(FryingPan, APlatedPieceShowsItsLookWithSmokeWhenWellCookedAndItsPulse) {
    // One plating: the cooking stage set by hand, whether smoke is expected, and the scales of the
    // pulse at its first peak and its end. The wide screen shows the food larger, ending at 1.0
    // and not 0.8.
    struct Case {
        int stage;
        bool smoke;
        float width;
        float firstScale, lastScale;  // types 1 to 4
    } cases[] = {{0, false, 1024, 0.75f, 0.8f}, {1, false, 1024, 0.75f, 0.8f}, {2, true, 1366, 0.95f, 1.0f},
                 {3, true, 1024, 0.75f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        GameHarness h(sized(c.width, 4));
        bringFood(h);
        std::vector<minigame_1_food*> foods = pieces();
        still(foods);
        minigame_1_food* f = foods[0];
        // Setting the stage directly spares hundreds of frames of cooking; the plated picture is
        // chosen from this field.
        f->cookStage = c.stage;
        f->setRotation(33);
        const int type = f->foodType;
        // Type and scale are read now because the drop takes the piece out of the pan.
        const float scale = f->getScale();
        const Vec2 to(c.width - 100, 768 - 100);
        h.clearRecords();
        dropAt(h, 1, f, to);
        ASSERT_EQ(pieces().size(), 3u);
        engine::Sprite* plated = nullptr;
        // The first plated picture gets z order 12, which tells it from the other children.
        for (Node* n : pan()->getChildren())
            if (n->getLocalZOrder() == 12) plated = dynamic_cast<engine::Sprite*>(n);
        ASSERT_NE(plated, nullptr);
        char want[64];
        // Pictures are numbered from 1 and stages from 0, so stage 2 must show picture 3.
        std::snprintf(want, sizeof want, "img/mini_game/vorlin_mini01_food_%d_%d.png", type, c.stage + 1);
        EXPECT_NE(plated->getTexture()->getPath().find(want), std::string::npos) << plated->getTexture()->getPath();
        EXPECT_EQ(plated->getPosition(), to);
        EXPECT_EQ(plated->getRotation(), 33);
        bool smoke = false;
        for (Node* n : plated->getChildren()) smoke |= dynamic_cast<engine::ParticleSystemQuad*>(n) != nullptr;
        EXPECT_EQ(smoke, c.smoke);
        // A piece plated too early earns no spoken praise, so no voice from this folder may have
        // been recorded.
        if (c.stage < 2) {
            for (const std::string& s : h.sounds()) EXPECT_EQ(s.find("snd/suchef/"), std::string::npos) << s;
        }
        if (type != 5) {
            // The pulse is looked at twice: near its first scale shortly after the drop, with a
            // loose tolerance as it is still moving, and once it has come to rest.
            h.step(0.15);
            EXPECT_NEAR(plated->getScale(), c.firstScale, 0.02f);
            h.step(0.2);
            EXPECT_NEAR(plated->getScale(), c.lastScale, 0.001f);
        } else {
            EXPECT_EQ(scale, 0.5f);
        }
        EXPECT_EQ(pan()->plateZ, 1);
    }
}

TEST(FryingPan, FourPlatedPiecesStartTheNextRoundWithOneFryingLoop) {
    GameHarness h;
    bringFood(h);
    EXPECT_EQ(loopsPlaying(h), std::vector<std::string>{"snd/sfx/fri.mp3"});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<minigame_1_food*> foods = pieces();
        ASSERT_EQ(foods.size(), 4u);
        for (minigame_1_food* f : foods) {
            // Stilled just before its own drag, since a piece can be kicked again while the ones
            // before it are being carried.
            still({f});
            dropAt(h, 1, f, Vec2(1024 - 80, 768 - 80));
        }
        EXPECT_EQ(pan()->platedCount, 4);
        // plateZ goes on growing over the rounds, 4, 8, 12, while platedCount starts again at 0;
        // that is what puts later pictures above earlier ones.
        EXPECT_EQ(pan()->plateZ, 4 * (round + 1));
        // The two looks, 2.9 s and 3.1 s after the fourth plating, enclose the 3 s pause before
        // new food.
        h.step(2.9);
        EXPECT_TRUE(pieces().empty());
        h.step(0.2);
        EXPECT_EQ(pieces().size(), 4u);
        EXPECT_EQ(pan()->platedCount, 0);
        // New food must not start a second frying loop on top of the first, which would show here
        // as the same path twice.
        EXPECT_EQ(loopsPlaying(h), std::vector<std::string>{"snd/sfx/fri.mp3"});
    }
    // the plated pictures stay, each above the ones before
    std::vector<int> zs;
    // Keeps what lies from 12 up to 989 and is not food, leaving the plated pictures. Three rounds
    // of four give 12 to 23.
    for (Node* n : pan()->getChildren())
        if (n->getLocalZOrder() >= 12 && n->getLocalZOrder() < 990 && !dynamic_cast<minigame_1_food*>(n)) zs.push_back(n->getLocalZOrder());
    ASSERT_EQ(zs.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(zs[size_t(i)], 12 + i);

    h.back();
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
    // Effects do not end with the scene by themselves, so leaving the pan has to stop the frying
    // loop.
    EXPECT_TRUE(loopsPlaying(h).empty());
}

// The pan as the child sees it, drawn by GL offscreen: the rippling oil moves the picture.
TEST(FryingPanPicture, TheBoilingOilDisplacesThePictureOfThePan) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image rippled, stillPicture;
    ens::CrippleSprite* oil = nullptr;
    {
        // The stage lives only inside this block; the two images are declared outside so that they
        // can still be compared after it has been torn down.
        GlStage stage;
        GameHarness& h = stage.h;
        bringFood(h);
        h.step(1);
        oil = pan()->oilRipple;
        ASSERT_NE(oil, nullptr);
        engine::Director::getInstance()->drawScene();
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(rippled));
        // the same moment with the surface at rest
        oil->wave().mesh()->texCoordList = oil->wave().baseTexCoords();
        // The resting coordinates go into the mesh's list and into the buffer that is drawn from,
        // so the second picture shows the oil without its ripple.
        oil->indexVBO()->submitTexCoord(oil->wave().mesh()->texCoordList, ens::CindexVBO::Usage::Dynamic);
        engine::Director::getInstance()->drawScene();
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(stillPicture));
    }
    ASSERT_EQ(rippled.width, 1024);
    // Equal sizes make sure that the same x and y name the same spot in both pictures.
    ASSERT_EQ(stillPicture.rgba.size(), rippled.rgba.size());
    // inside the oil (above the pan centre, 400 x 260 wide) pixels differ; outside none do
    auto differs = [&](int x, int y) {
        return !framepixels::same(framepixels::pixel(rippled, float(x), float(y)),
                                  framepixels::pixel(stillPicture, float(x), float(y)));
    };
    int inside = 0, outside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            // With the pan's centre at (512, 384) the oil covers x from 312 to 711 and y from 384
            // to 643.
            const bool inOil = x >= 512 - 200 && x < 512 + 200 && y >= 384 && y < 384 + 260;
            if (!differs(x, y)) continue;
            (inOil ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 500) << "pixels moved by the ripple";
    // No difference outside the oil also shows that nothing else moved between the two drawings,
    // so the changes counted inside come from the ripple alone.
    EXPECT_EQ(outside, 0) << inside << " moved inside the oil";
}
