// The physics minigames played as a child plays them: long runs of strokes and drags, at
// ordinary speeds and at the speed bound, and fingers the platform cancels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MinigameStage.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/LoadingScene.h"
#include "frame/touchEffect2.h"
#include "harness/GameHarness.h"
#include "harness/ScriptRun.h"
#include "hubs/kitchen_main.h"
#include "minigames/minigame1/minigame_1_food.h"
#include "minigames/minigame1/minigame_1_main.h"
#include "minigames/minigame4/minigame_4_bottle.h"
#include "minigames/minigame4/minigame_4_main.h"
#include "minigames/minigame4/minigame_4_water.h"
#include "minigames/minigame5/minigame_5_actors.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_actors.h"
#include "minigames/minigame6/minigame_6_main.h"

using engine::PhysicsWorld;
using engine::Vec2;
using minigamestage::childrenOf;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBoundStep = PhysicsWorld::kMaxSpeed / 60;  // points a frame at the bound

// From the kitchen through the hotspot at `spot` into the minigame called `name`.
void fromKitchen(GameHarness& h, Vec2 spot, const char* name) {
    engine::Director::getInstance()->replaceScene(LoadingScene<kitchen_main>::scene());
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
    h.step(1.5);
    h.tap(spot.x, spot.y);
    ASSERT_TRUE(h.runUntilScene(name, 4));
}

// A finger's path: down at the first point, a move a frame through the rest, up at the last.
void stroke(GameHarness& h, int id, const std::vector<Vec2>& path, const std::function<void()>& eachFrame) {
    h.touchDown(id, path[0].x, path[0].y);
    h.frames(1);
    eachFrame();
    for (size_t i = 1; i < path.size(); ++i) {
        h.touchMove(id, path[i].x, path[i].y);
        h.frames(1);
        eachFrame();
    }
    h.touchUp(id, path.back().x, path.back().y);
    h.frames(1);
    eachFrame();
}

// Points from a to b, `perFrame` apart (the last one b).
std::vector<Vec2> line(Vec2 a, Vec2 b, float perFrame) {
    const int n = std::max(1, int(std::ceil(a.distance(b) / perFrame)));
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) out.push_back(a + (b - a) * (float(i) / float(n)));
    return out;
}

// `turns` times round a circle about c, `perFrame` apart.
std::vector<Vec2> circle(Vec2 c, float radius, float turns, float perFrame, float startDegrees = 0) {
    const int n = int(std::ceil(2 * kPi * radius * turns / perFrame));
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        const float a = (startDegrees * kPi / 180) + 2 * kPi * turns * float(i) / float(n);
        out.push_back(c + Vec2(radius * std::cos(a), radius * std::sin(a)));
    }
    return out;
}

// --- the frying pan --------------------------------------------------------------------

minigame_1_main* pan() { return minigame_1_main::sharedminigame_1_main(); }
std::vector<minigame_1_food*> pieces() { return pan() ? childrenOf<minigame_1_food>(pan()) : std::vector<minigame_1_food*>(); }

// Watches the pan every frame: no piece lying in it ever outside the ring of wall circles
// (their centres are 250 from the pan's), none faster than the bound.
struct PanWatch {
    long outside = 0;
    float fastest = 0;
    std::string first;
    void operator()() {
        if (!pan()) return;
        const Vec2 c = pan()->panCentre();
        for (minigame_1_food* f : pieces()) {
            fastest = std::max(fastest, f->getPhysicsBody()->getVelocity().length());
            if (f->isHeld || f->getActionByTag(minigame_1_food::kMoveTag)) continue;  // in a hand or gliding home
            const float d = f->getPosition().distance(c);
            if (d < 250) continue;
            if (!outside++) first = "a piece " + std::to_string(d) + " from the centre";
        }
    }
};

// Comes into the pan from the kitchen and lights it: the lid tapped, the first round in.
void lightThePan(GameHarness& h) {
    fromKitchen(h, Vec2(310, 394), "minigame_1_main");
    h.step(6.6);
    const Vec2 lid = pan()->potLid->getPosition();
    h.tap(lid.x, lid.y);
    h.step(5.6);
    ASSERT_EQ(pieces().size(), 4u);
}

// Drags one piece to the plate at an ordinary speed; false when no piece could be taken.
bool plateOne(GameHarness& h, PanWatch& watch) {
    for (int tries = 0; tries < 20; ++tries) {
        std::vector<minigame_1_food*> now = pieces();
        if (now.empty()) return false;
        const Vec2 from = now[size_t(tries) % now.size()]->getPosition();
        h.touchDown(2, from.x, from.y);
        h.frames(1);
        watch();
        if (!pan()->isHolding) {
            h.touchUp(2, from.x, from.y);
            h.frames(1);
            continue;
        }
        const size_t before = pieces().size();
        std::vector<Vec2> path = line(from, Vec2(pan()->visibleSize.width - 30, pan()->visibleSize.height - 30), 18);
        path.erase(path.begin());
        for (const Vec2& p : path) {
            h.touchMove(2, p.x, p.y);
            h.frames(1);
            watch();
        }
        h.touchUp(2, path.back().x, path.back().y);
        h.frames(1);
        watch();
        return pieces().size() + 1 == before;
    }
    return false;
}

}  // namespace

TEST(FryingPanByHand, TenMinutesOfStrokesAndPlatingGiveANewRoundAfterEachPlatedOne) {
    GameHarness h;
    lightThePan(h);
    const Vec2 c = pan()->panCentre();
    struct Kind {
        const char* name;
        std::vector<Vec2> path;
    } kinds[] = {
        {"slow", line(c + Vec2(-150, -60), c + Vec2(150, 60), 5)},
        {"fast", circle(c, 140, 2, 30)},
        // the finger lands far from where the stirrer is, then leaps across the pan in one frame
        {"landing far from the stirrer", {c + Vec2(180, -100), c + Vec2(181, -100), c + Vec2(-180, 100),
                                          c + Vec2(-181, 100), c + Vec2(-180, 100), c + Vec2(-181, 100)}},
        {"through the ring", line(c + Vec2(420, 30), c + Vec2(-420, -30), 20)},
    };
    PanWatch watch;
    const double end = h.time() + 600;
    int rounds = 0, strokes = 0;
    while (h.time() < end) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name);
            const float before = watch.fastest;
            stroke(h, 3, k.path, watch);
            ++strokes;
            EXPECT_LE(watch.fastest, PhysicsWorld::kMaxSpeed + 1) << "after a stroke " << k.name << " (was " << before << ")";
        }
        ASSERT_EQ(pan()->platedCount, 0);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(plateOne(h, watch)) << "round " << rounds << ", piece " << i;
        ASSERT_EQ(pan()->platedCount, 4);
        ASSERT_TRUE(minigamestage::runUntil(h, [&] { watch(); return pieces().size() == 4 && pan()->platedCount == 0; }, 3.5))
            << "no new round after round " << rounds;
        ++rounds;
        h.step(1.2);  // the pop is over
    }
    EXPECT_EQ(watch.outside, 0) << watch.first;
    EXPECT_GE(rounds, 40);
    std::printf("frying pan: %d rounds, %d strokes in 10 min of play\n", rounds, strokes);
}

TEST(FryingPanByHand, StirringAtTheSpeedBoundForFiveMinutesLeavesEveryPieceInTheRing) {
    GameHarness h;
    lightThePan(h);
    const Vec2 c = pan()->panCentre();
    PanWatch watch;
    const double end = h.time() + 300;
    int n = 0;
    while (h.time() < end) {
        // round the rim, across the middle and straight at the wall, all at the bound
        const float radius = 60 + float(n % 4) * 60;  // up to 240: the stirrer then overlaps the ring
        stroke(h, 4, circle(c, radius, 1.5f, kBoundStep, float(n * 37 % 360)), watch);
        const float a = float(n * 53 % 360) * kPi / 180;
        const Vec2 dir(std::cos(a), std::sin(a));
        stroke(h, 4, line(c - dir * 255, c + dir * 255, kBoundStep), watch);
        stroke(h, 4, line(c, c + dir * 259, kBoundStep), watch);
        ++n;
    }
    EXPECT_EQ(pieces().size(), 4u);
    EXPECT_EQ(watch.outside, 0) << watch.first;
    EXPECT_LE(watch.fastest, PhysicsWorld::kMaxSpeed + 1);
}

namespace {

// --- fitting shapes ----------------------------------------------------------------------

minigame_6_main* shapesGame() { return minigame_6_main::sharedminigame_6_main(); }
std::vector<minigame_6_obj*> shapes() {
    return shapesGame() ? childrenOf<minigame_6_obj>(shapesGame()) : std::vector<minigame_6_obj*>();
}

// No shape's centre ever gets past the window's edge, the wall's inside face, by more than
// one step at the speed bound (how deep a discrete step can press into a wall before it is
// pushed back), let alone past the wall's middle, beyond which it would be pushed out.
struct WallWatch {
    float deepest = 0;  // past the inside face
    std::string first;
    void operator()() {
        if (!shapesGame()) return;
        const engine::Size s = shapesGame()->visibleSize;
        for (minigame_6_obj* o : shapes()) {
            const Vec2 p = o->getPosition();
            const float past = std::max(std::max(-p.x, p.x - s.width), std::max(-p.y, p.y - s.height));
            if (past <= deepest) continue;
            deepest = past;
            first = "a shape at " + std::to_string(p.x) + ", " + std::to_string(p.y) + " at " +
                    std::to_string(engine::Platform::getInstance()->time()) + " s";
        }
    }
    // Every shape inside the window now.
    static bool allInside() {
        const engine::Size s = shapesGame()->visibleSize;
        for (minigame_6_obj* o : shapes()) {
            const Vec2 p = o->getPosition();
            if (p.x < 0 || p.x > s.width || p.y < 0 || p.y > s.height) return false;
        }
        return true;
    }
};

// Picks up some shape; the one held, or null.
minigame_6_obj* pickAny(GameHarness& h, int id, WallWatch& watch, size_t from = 0) {
    for (size_t k = 0; k < 12; ++k) {
        std::vector<minigame_6_obj*> now = shapes();
        if (now.empty()) return nullptr;
        const Vec2 at = now[(from + k) % now.size()]->getPosition();
        h.touchDown(id, at.x, at.y);
        h.frames(1);
        watch();
        if (shapesGame()->isHolding) return shapesGame()->heldShape;
        h.touchUp(id, at.x, at.y);
        h.step(0.25);  // a hold just ended takes 0.2 s to free
    }
    return nullptr;
}

}  // namespace

TEST(FittingShapesByHand, ThreeRoundsInARowPlayedFromTheKitchen) {
    GameHarness h;
    fromKitchen(h, Vec2(290, 544), "minigame_6_main");
    h.step(2);
    WallWatch watch;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(shapes().size(), 6u);
        for (int fill = 0; fill < 6; ++fill) {
            minigame_6_obj* held = pickAny(h, 0, watch, size_t(fill));
            ASSERT_NE(held, nullptr) << "fill " << fill;
            minigame_6_part* slot = nullptr;
            for (minigame_6_part* s : shapesGame()->slots)
                if (!s->isFilled && s->kind == held->kind) slot = s;
            ASSERT_NE(slot, nullptr);
            // carried over at an ordinary speed, held still a moment over the silhouette, let go
            std::vector<Vec2> path = line(held->getPosition(), slot->getPosition(), 15);
            for (size_t i = 1; i < path.size(); ++i) {
                h.touchMove(0, path[i].x, path[i].y);
                h.frames(1);
                watch();
            }
            h.step(0.2);
            watch();
            h.touchUp(0, path.back().x, path.back().y);
            h.frames(1);
            ASSERT_EQ(slot->isFilled, 1) << "fill " << fill;
            ASSERT_EQ(shapesGame()->fillCount, fill + 1);
        }
        ASSERT_TRUE(minigamestage::runUntil(h, [] { return shapesGame()->fillCount == 0 && shapes().size() == 6; }, 3.5));
        h.step(2);  // the new shapes land
    }
    int cleared = 0;
    for (const std::string& l : h.logLines()) cleared += l == "clear game";
    EXPECT_EQ(cleared, 3);
    EXPECT_LE(watch.deepest, kBoundStep) << watch.first;
    EXPECT_TRUE(WallWatch::allInside());
}

TEST(FittingShapesByHand, DraggingAndThrowingAtTheSpeedBoundForFiveMinutesLeavesEveryShapeInsideTheWall) {
    GameHarness h;
    fromKitchen(h, Vec2(290, 544), "minigame_6_main");
    h.step(2);
    WallWatch watch;
    const engine::Size s = shapesGame()->visibleSize;
    const Vec2 corners[] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}, {s.width / 2, s.height}};
    const double end = h.time() + 300;
    size_t n = 0;
    while (h.time() < end) {
        minigame_6_obj* held = pickAny(h, 1, watch, n);
        if (!held) {  // a round was finished by chance: wait for the next
            h.step(1);
            watch();
            ++n;
            continue;
        }
        // into a corner or edge of the window, along the wall, then flung back the other way
        std::vector<Vec2> path = line(held->getPosition(), corners[n % 5], kBoundStep);
        const std::vector<Vec2> along = line(corners[n % 5], corners[(n + 1) % 5], kBoundStep);
        const std::vector<Vec2> back = line(corners[(n + 1) % 5], Vec2(s.width / 2, s.height / 2), kBoundStep);
        path.insert(path.end(), along.begin(), along.end());
        path.insert(path.end(), back.begin(), back.begin() + long(back.size() / 2));
        for (size_t i = 1; i < path.size(); ++i) {
            h.touchMove(1, path[i].x, path[i].y);
            h.frames(1);
            watch();
        }
        h.touchUp(1, path.back().x, path.back().y);
        for (int i = 0; i < 30; ++i) {
            h.frames(1);
            watch();
        }
        ++n;
    }
    h.step(3);
    EXPECT_LE(watch.deepest, kBoundStep) << watch.first;
    EXPECT_TRUE(WallWatch::allInside());
    EXPECT_GT(n, 100u);
    std::printf("fitting shapes: %zu throws in 5 min, %.1f points deepest into the wall\n", n, watch.deepest);
}

// --- cancelled fingers, as a script plays them -------------------------------------------

TEST(CancelledTouches, AHeldShapeDropsAtOnceAndCanBePickedUpAgain) {
    GameHarness h;
    ASSERT_GE(minigamestage::enter<minigame_6_main>(h), 0);
    h.step(3);
    minigame_6_obj* shape = shapes().front();
    for (minigame_6_obj* o : shapes())
        if (o != shape) o->removeFromParent();
    const Vec2 at = shape->getPosition();
    char script[256];
    std::snprintf(script, sizeof script, "0 down 0 %.1f %.1f\n0.1 move 0 %.1f %.1f\n0.5 cancel\n", at.x, at.y, at.x,
                  at.y + 300);
    ASSERT_TRUE(playScript(h, script));
    EXPECT_FALSE(shapesGame()->isHolding);  // free at once, not 0.2 s later
    EXPECT_FALSE(shape->getPhysicsBody()->isGrabbed());
    EXPECT_TRUE(shape->getPhysicsBody()->isDynamic());
    EXPECT_TRUE(shape->getPhysicsBody()->isGravityEnabled());
    const float y = shape->getPositionY();
    h.step(0.3);
    EXPECT_LT(shape->getPositionY(), y - 10);  // it falls
    const Vec2 again = shape->getPosition();
    std::snprintf(script, sizeof script, "0 down 3 %.1f %.1f\n0.2 up 3 %.1f %.1f\n", again.x, again.y, again.x, again.y);
    h.clearRecords();
    ASSERT_TRUE(playScript(h, script));
    EXPECT_EQ(shapesGame()->heldShape, shape);
    EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
}

TEST(CancelledTouches, TheBoyStopsAndTheTouchMarksStop) {
    GameHarness h;
    ASSERT_GE(minigamestage::enter<minigame_5_main>(h), 0);
    minigame_5_main* game = minigame_5_main::sharedminigame_5_main();
    const float x0 = game->boy->getPositionX();
    ASSERT_TRUE(playScript(h, "0 down 0 900 300\n0.5 cancel\n"));
    const float x1 = game->boy->getPositionX();
    EXPECT_GT(x1, x0 + 100);
    EXPECT_EQ(game->walkDirection, 0);
    EXPECT_FALSE(game->isTouching);
    h.step(0.7);  // the mark already due comes, as after a lift; then the last one is gone
    EXPECT_FLOAT_EQ(game->boy->getPositionX(), x1);
    EXPECT_TRUE(childrenOf<touchEffect2>(game).empty());
}

TEST(CancelledTouches, TheBottleStopsPouringAndIsFinished) {
    GameHarness h;
    ASSERT_GE(minigamestage::enter<minigame_4_main>(h), 0);
    minigame_4_main* game = minigame_4_main::sharedminigame_4_main();
    minigame_4_bottle* bottle = nullptr;
    ASSERT_TRUE(minigamestage::runUntil(h, [&] {
        for (minigame_4_bottle* b : childrenOf<minigame_4_bottle>(game))
            if (game->atTap(b->getPositionX()) && !b->getNumberOfRunningActions()) bottle = b;
        return bottle != nullptr;
    }, 20));
    ASSERT_TRUE(playScript(h, "0 down 0 500 300\n0.3 cancel\n"));
    EXPECT_FALSE(bottle->isPouring);
    EXPECT_EQ(bottle->pourState, 100);
    EXPECT_EQ(game->tap->isFlowing, 0);
    const float level = bottle->waterSprite->getScaleY();
    EXPECT_GT(level, 0);
    h.step(0.5);
    EXPECT_FLOAT_EQ(bottle->waterSprite->getScaleY(), level);
}
