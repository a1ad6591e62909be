/*
 * Plays the shape-fitting minigame through GameHarness, which feeds in touches and moves time on,
 * then reads the outcome from the stage's fields, the physics bodies and the recorded sounds and
 * logs. The helpers find the stage through its shared instance on each call, so a test has to
 * enter the game before it uses them. A touch is followed by a frame before its effect is read,
 * because the stage acts on it while the frame runs. Expected speeds come from steps of 1/60 s
 * under a gravity of (0, -600), so one step adds -10 to a free shape's vertical speed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/LoadingScene.h"
#include "MinigameStage.h"
#include "harness/GameHarness.h"
#include "minigames/minigame6/minigame_6_actors.h"
#include "minigames/minigame6/minigame_6_main.h"

using engine::Node;
using engine::PhysicsBody;
using engine::Vec2;

namespace {

const float W = 1024, H = 768;

// Only all() copes with a null stage; carry(), emptySlot() and wall() dereference the result, so
// they need a stage that has been entered.
minigame_6_main* game() { return minigame_6_main::sharedminigame_6_main(); }

// A failed ASSERT leaves only this helper, which must return void for it; the calling test is
// marked as failed but runs on.
void enter(GameHarness& h) {
    ASSERT_GE(minigamestage::enter<minigame_6_main>(h), 0);
}

// Builds a new list from the stage's children on each call, so a list taken earlier still names
// shapes that have since been removed.
template <class T>
std::vector<T*> all() {
    return game() ? minigamestage::childrenOf<T>(game()) : std::vector<T*>();
}

// One expected shape: its kind, its offset from the middle of the window and the modulus of its
// random turn. The first row, {1, -200, 100, 140}, means kind 1 at (312, 484) in a 1024 x 768
// window, turned by 30 to 169 degrees.
struct Row {
    int kind;
    float dx, dy;
    int range;
};
// The order matters: rows are matched by index both with the stage's children and with the
// successive lrand48() draws.
const Row kShapes[] = {{1, -200, 100, 140}, {1, 220, 150, 200}, {1, 340, 250, 220},
                       {2, -300, 240, 180}, {2, -150, 190, 190}, {2, -50, 300, 80}};

// Picks up the shape at its centre, carries it to `to` in a few moves (the last one of
// `lastMove`) and lets go there. Returns the shape held, null when none was picked up.
minigame_6_obj* carry(GameHarness& h, minigame_6_obj* shape, Vec2 to, Vec2 lastMove = Vec2(0, -6)) {
    const Vec2 from = shape->getPosition();
    h.touchDown(0, from.x, from.y);
    h.frames(1);
    // Read before the drop, since a drop that fits clears heldShape. The touch may also take
    // another shape lying over the wanted one, so callers compare the result with what they asked
    // for.
    minigame_6_obj* held = game()->isHolding ? game()->heldShape : nullptr;
    for (int i = 1; i <= 4; ++i) {
        // The four steps end at `to - lastMove`, so the move after the loop is exactly `lastMove`.
        // For `to` (512, 504) and (0, -6) the loop stops at (512, 510).
        const Vec2 p = from + (to - lastMove - from) * (float(i) / 4);
        h.touchMove(0, p.x, p.y);
        h.frames(1);
    }
    h.touchMove(0, to.x, to.y);
    h.frames(1);
    h.touchUp(0, to.x, to.y);
    h.frames(1);
    return held;
}

// Takes the first match in slot order, and gives null once both the kind and the empty state can
// no longer be met.
minigame_6_part* emptySlot(int kind) {
    for (minigame_6_part* s : game()->slots)
        if (s->kind == kind && !s->isFilled) return s;
    return nullptr;
}

// The wall: the plain node with the edge box.
Node* wall() {
    // Children without a body are passed over, and the first shape of a body decides its type.
    for (Node* c : game()->getChildren()) {
        PhysicsBody* b = c->getPhysicsBody();
        if (b && b->getShapes().front()->getType() == engine::PhysicsShape::Type::EDGEBOX) return c;
    }
    return nullptr;
}

}  // namespace

TEST(FittingShapes, SixShapesStartAtTheirPlacesTurnedByTheRuleAndFallInsideTheWall) {
    GameHarness h;
    srand48(4242);
    float expected[6];
    // Predicts the turns by making the draws the scene will make. Seeding again with the same
    // value below rewinds the sequence, which matches only while the scene's set-up draws these
    // six numbers first and in this order.
    for (int i = 0; i < 6; ++i) expected[i] = float(lrand48() % kShapes[i].range + 30);
    srand48(4242);
    engine::Director::getInstance()->replaceScene(minigame_6_main::createScene());
    std::vector<minigame_6_obj*> shapes = all<minigame_6_obj>();
    ASSERT_EQ(shapes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        minigame_6_obj* s = shapes[size_t(i)];
        // Exact comparison works here because no frame has run since the scene was created, so
        // physics has not moved anything yet.
        EXPECT_EQ(s->getPosition(), Vec2(W / 2 + kShapes[i].dx, H / 2 + kShapes[i].dy));
        EXPECT_EQ(s->getRotation(), expected[i]);
        EXPECT_EQ(s->kind, kShapes[i].kind);
        EXPECT_EQ(s->getLocalZOrder(), 5);
        PhysicsBody* b = s->getPhysicsBody();
        EXPECT_TRUE(b->isDynamic());
        EXPECT_EQ(b->getTag(), 100);
        EXPECT_EQ(b->getCategoryBitmask(), 2u);
        EXPECT_EQ(b->getContactTestBitmask(), 1u);
        EXPECT_FLOAT_EQ(b->getMass(), 45 * 360);
    }
    const double t0 = h.time();
    h.frames(2);  // on stage, then one step
    float fastest = 0;
    // Down is negative, so the minimum is the quickest fall. Starting from 0 makes the check fail
    // if nothing falls.
    for (minigame_6_obj* s : shapes) fastest = std::min(fastest, s->getPhysicsBody()->getVelocity().y);
    EXPECT_NEAR(fastest, -600.0f / 60, 0.5f);  // one step of (0, -600)
    h.step(5);
    ASSERT_GT(h.time() - t0, 5);
    for (minigame_6_obj* s : all<minigame_6_obj>()) {
        const Vec2 p = s->getPosition();
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, W);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.y, 250);  // down on the wall's floor
        // Twenty is what gravity adds in two steps, so a shape below it is lying still or nearly
        // so, not falling.
        EXPECT_LT(std::fabs(s->getPhysicsBody()->getVelocity().y), 20);
    }
    EXPECT_EQ(all<minigame_6_obj>().size(), 6u);
}

TEST(FittingShapes, AFlickGivesTheShapeTheLastMoveTimesFifteenThousand) {
    GameHarness h;
    enter(h);
    h.step(4);
    minigame_6_obj* shape = all<minigame_6_obj>().front();
    const Vec2 from = shape->getPosition();
    h.touchDown(0, from.x, from.y);
    h.frames(1);
    ASSERT_TRUE(game()->isHolding);
    minigame_6_obj* held = game()->heldShape;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(game()->heldKind, held->kind);
    EXPECT_TRUE(held->getPhysicsBody()->isGrabbed());
    EXPECT_FALSE(held->getPhysicsBody()->isGravityEnabled());
    EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
    // a second shape is not taken while one is held
    minigame_6_obj* other = all<minigame_6_obj>().back() == held ? all<minigame_6_obj>().front() : all<minigame_6_obj>().back();
    // `other` is taken from whichever end of the list is not held, because the first touch may
    // have picked up a shape other than the front one.
    h.touchDown(1, other->getPositionX(), other->getPositionY());
    h.frames(1);
    EXPECT_EQ(game()->heldShape, held);
    h.touchUp(1, other->getPositionX(), other->getPositionY());
    h.frames(1);
    for (minigame_6_obj* s : all<minigame_6_obj>())
        if (s != held) s->removeFromParent();  // nothing in its way
    // up in the free space between the two kinds of silhouettes
    h.touchMove(0, 510, 560);
    h.step(0.6);  // carried there at a finger's speed at most
    EXPECT_NEAR(held->getRotation(), 0, 0.01f);
    EXPECT_LT(held->getPosition().distance(Vec2(510, 560)), 0.01f);
    h.touchMove(0, 522, 555);  // the last move: (12, -5)
    h.frames(1);
    // The speed just before the release is kept so that the difference shows the throw alone,
    // whatever speed the carrying left.
    const Vec2 before = held->getPhysicsBody()->getVelocity();
    h.touchUp(0, 522, 555);
    h.frames(1);
    EXPECT_FALSE(held->getPhysicsBody()->isGrabbed());
    EXPECT_TRUE(held->getPhysicsBody()->isDynamic());
    EXPECT_TRUE(held->getPhysicsBody()->isGravityEnabled());
    const Vec2 dv = held->getPhysicsBody()->getVelocity() - before;
    const float m = held->getPhysicsBody()->getMass();
    // The impulse is divided by the mass of 45 * 360 = 16200: 12 * 15000 / 16200 is about 11.11
    // across. Downwards it is about -4.63, and the frame's gravity takes that to -14.63.
    EXPECT_NEAR(dv.x, 12 * 15000 / m, 0.01f);
    EXPECT_NEAR(dv.y, -5 * 15000 / m - 600.0f / 60, 0.05f);
    // held for 0.2 s more, then free
    h.step(0.15);
    // The hold outlasts the release by 0.2 s: still on after one frame and 0.15 s, gone after
    // another 0.1 s.
    EXPECT_TRUE(game()->isHolding);
    h.step(0.1);
    EXPECT_FALSE(game()->isHolding);
}

TEST(FittingShapes, AShapeBelowTheScreenComesBackAtTheMiddleKeepingItsSpeed) {
    GameHarness h;
    enter(h);
    h.step(2);
    std::vector<minigame_6_obj*> shapes = all<minigame_6_obj>();
    minigame_6_obj* shape = shapes.front();
    for (size_t i = 1; i < shapes.size(); ++i) shapes[i]->removeFromParent();  // nothing in its way
    // One unit past the limit of -100, with a speed on both axes so that the test can tell a kept
    // speed from a reset one.
    shape->setPosition(300, -101);
    shape->getPhysicsBody()->setVelocity(Vec2(40, -300));
    h.frames(1);
    // The step moves the shape from (512, 150) with its old speed and adds gravity afterwards: x =
    // 512 + 40 / 60, y = 150 - 5 = 145, and the fall goes from -300 to -310.
    EXPECT_NEAR(shape->getPositionX(), W / 2 + 40.0f / 60, 0.01f);
    EXPECT_NEAR(shape->getPositionY(), 150 - 300.0f / 60, 0.1f);  // moved at its old speed, then sped up
    EXPECT_NEAR(shape->getPhysicsBody()->getVelocity().x, 40, 0.01f);
    EXPECT_NEAR(shape->getPhysicsBody()->getVelocity().y, -310, 0.01f);
    // -100 itself is not below
    shape->setPosition(300, -100);
    shape->getPhysicsBody()->setVelocity(Vec2(0, -60));
    h.frames(1);
    // An x still near 300 shows that the shape was not sent to the middle at 512; it just falls
    // one more unit.
    EXPECT_NEAR(shape->getPositionX(), 300, 1);
    EXPECT_LT(shape->getPositionY(), -100);
}

TEST(FittingShapes, ShapesDroppedOnTheirOwnKindFillSixSilhouettesAndANewRoundFollows) {
    GameHarness h;
    enter(h);
    h.step(4);
    ASSERT_EQ(game()->slots.size(), 6u);
    for (minigame_6_part* s : game()->slots) {
        EXPECT_EQ(s->getOpacity(), 70);
        EXPECT_FALSE(s->fullSprite->isVisible());
        EXPECT_EQ(s->getPositionY(), H / 2 + 120);
    }

    // the wrong kind: the silhouette stays as it was, the shape flies on
    h.clearRecords();
    minigame_6_obj* first = all<minigame_6_obj>().front();
    minigame_6_part* wrong = emptySlot(first->kind == 1 ? 2 : 1);
    minigame_6_obj* held = carry(h, first, wrong->getPosition());
    ASSERT_EQ(held, first);
    EXPECT_TRUE(h.logged("asdasd"));
    EXPECT_FALSE(h.logged("in"));
    EXPECT_EQ(wrong->isFilled, 0);
    EXPECT_EQ(wrong->getOpacity(), 70);
    EXPECT_EQ(all<minigame_6_obj>().size(), 6u);
    // Lets the missed shape fall and the 0.2 s hold run out, so that the next touch can pick
    // something up.
    h.step(3);

    double sixthAt = -1;
    for (int fill = 1; fill <= 6; ++fill) {
        SCOPED_TRACE(fill);
        h.clearRecords();
        std::vector<minigame_6_obj*> left = all<minigame_6_obj>();
        // Each fill removes one shape for good until the next round: 6 are left before the first
        // fill, 1 before the sixth.
        ASSERT_EQ(left.size(), size_t(7 - fill));
        minigame_6_obj* shape = left.front();
        // whichever shape the touch takes (shapes may lie over each other), its kind decides
        const Vec2 at = shape->getPosition();
        h.touchDown(0, at.x, at.y);
        h.frames(1);
        ASSERT_TRUE(game()->isHolding);
        minigame_6_obj* taken = game()->heldShape;
        // The slot is chosen after the pick-up, from the kind really held, which is why carry()
        // with its fixed target is not used here.
        minigame_6_part* slot = emptySlot(taken->kind);
        ASSERT_NE(slot, nullptr);
        h.touchMove(0, slot->getPositionX(), slot->getPositionY() - 4);
        h.frames(1);
        h.touchMove(0, slot->getPositionX(), slot->getPositionY());
        h.frames(1);
        h.touchUp(0, slot->getPositionX(), slot->getPositionY());
        h.frames(1);
        EXPECT_TRUE(h.logged("in"));
        EXPECT_TRUE(h.logged("rightPuzzle [" + std::to_string(fill) + "]"));
        EXPECT_TRUE(h.soundPlayed("snd/sfx/mole.mp3"));
        EXPECT_EQ(slot->isFilled, 1);
        EXPECT_EQ(slot->getOpacity(), 0);
        EXPECT_TRUE(slot->fullSprite->isVisible());
        EXPECT_EQ(slot->fullSprite->getOpacity(), 255);
        // A fit ends the hold in the same frame, unlike a miss, where it lasts another 0.2 s.
        EXPECT_EQ(game()->heldShape, nullptr);
        EXPECT_FALSE(game()->isHolding);
        EXPECT_EQ(all<minigame_6_obj>().size(), size_t(6 - fill));
        if (fill == 6) sixthAt = h.time();
        h.step(0.4);
    }
    EXPECT_TRUE(h.logged("clear game"));
    bool praised = h.soundPlayed("snd/suchef/suchef_good_0_0.mp3") || h.soundPlayed("snd/suchef/suchef_good_1_0.mp3");
    EXPECT_TRUE(praised);
    EXPECT_EQ(game()->fillCount, 6);

    // the next round, 3 s after the sixth
    // held, so that a new slot cannot be made where an old one was
    std::vector<engine::RefPtr<minigame_6_part>> oldSlots(game()->slots.begin(), game()->slots.end());
    while (h.timeOf("sound", "snd/instru/d1.mp3") < 0 && h.time() < sixthAt + 4) h.frames(1);
    // The tolerance of 0.02 is a little more than one frame of 1/60 s. The loop above stops 4 s
    // after the sixth fill, so a round that never comes fails here instead of hanging.
    EXPECT_NEAR(h.timeOf("sound", "snd/instru/d1.mp3") - sixthAt, 3, 0.02);
    EXPECT_EQ(game()->fillCount, 0);
    ASSERT_EQ(game()->slots.size(), 6u);
    EXPECT_EQ(all<minigame_6_part>().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NE(game()->slots[i], oldSlots[i].get());
        EXPECT_EQ(oldSlots[i]->getParent(), nullptr);
        EXPECT_EQ(game()->slots[i]->isFilled, 0);
        EXPECT_EQ(game()->slots[i]->getOpacity(), 70);
    }
    std::vector<minigame_6_obj*> shapes = all<minigame_6_obj>();
    ASSERT_EQ(shapes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const float r = shapes[i]->getRotation();
        // The seed is not replayed for this round, so only the bounds are known: a range of 80
        // gives 30 to 109.
        EXPECT_GE(r, 30);
        EXPECT_LE(r, 30 + kShapes[i].range - 1);
    }
}

TEST(FittingShapes, TheWallFollowsTheWindowSizeOfEachVisit) {
    GameHarness h;
    // Coming back to 1024 after 1366 would expose a wall kept from the visit before.
    for (float w : {1024.0f, 1366.0f, 1024.0f}) {
        SCOPED_TRACE(w);
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(w, H);
        enter(h);
        Node* edge = wall();
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->getPosition(), Vec2(w / 2, H / 2));
        // a shape thrown at the right edge as fast as anything moves stops against its inside
        // face, the window's edge: half the box is 22.5 wide, offset by 0.5
        minigame_6_obj* shape = all<minigame_6_obj>().front();
        // Placed 60 from the edge and, after a frame, given full speed, the shape would leave the
        // window within the 2 s if the wall were elsewhere or let it through.
        shape->setPosition(w - 60, 400);
        shape->setRotation(0);
        h.frames(1);
        shape->getPhysicsBody()->setVelocity(Vec2(engine::PhysicsWorld::kMaxSpeed, 0));
        shape->getPhysicsBody()->setAngularVelocity(0);
        h.step(2);
        // At a width of 1024 the centre should stop at 1024 - 22.5 - 0.5 = 1001; the extra 0.5
        // allows for contact overlap.
        EXPECT_LE(shape->getPositionX(), w - 23 + 0.5f);
        EXPECT_GT(shape->getPositionX(), w - 60);
        EXPECT_GT(shape->getPositionY(), 0);
        h.clearRecords();
        h.back();
        ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
        // A negative time means that nothing was recorded, so this checks that leaving the stage
        // switched the accelerometer off.
        EXPECT_GE(h.timeOf("device", "accelerometer off"), 0);
    }
}
