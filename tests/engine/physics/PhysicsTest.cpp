/*
 * Tests the physics world through real scene frames: bodies are attached to nodes, nodes are
 * placed in a physics scene, and after some frames the tests compare positions and velocities with
 * values worked out by hand. Control runs both ways, since the world moves the nodes of dynamic
 * bodies, while nodes moved by code or actions carry, push or pull their bodies. Contacts reach
 * the tests through listeners tied to an owner node, so removing that node also ends the
 * listening. Gravity starts at zero, which leaves a body with only the motion its test gives it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "../core/EngineFixture.h"
#include "engine/actions/Action.h"
#include "engine/event/Event.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDt = 1.0f / 60;

// A running physics scene with the given gravity.
class PhysicsTest : public EngineFixture {
protected:
    // The new scene is given a frame to take over before its world is used. Gravity is then
    // cleared, and tests about falling set their own.
    void SetUp() override {
        EngineFixture::SetUp();
        world = nullptr;
        physicsScene = Scene::createWithPhysics();
        Director::getInstance()->replaceScene(physicsScene);
        frame();
        world = physicsScene->getPhysicsWorld();
        world->setGravity(Vec2(0, 0));
    }

    // A node at p carrying body, added to the scene.
    Node* place(PhysicsBody* body, const Vec2& p) {
        Node* n = Node::create();
        n->setPosition(p);
        n->setPhysicsBody(body);
        // The body enters the world when its node joins the running scene. The helper keeps no
        // reference, so the scene's hold on the node decides how long both live.
        physicsScene->addChild(n);
        return n;
    }

    // Counts begins in the scene; answers `accept`.
    EventListenerPhysicsContact* listen(bool accept, std::vector<PhysicsContact>* seen) {
        auto* l = EventListenerPhysicsContact::create();
        // The vector is held by pointer and must outlive the listener; null is allowed and means
        // the contacts are not kept.
        l->onContactBegin = [accept, seen](PhysicsContact& c) {
            if (seen) seen->push_back(c);
            return accept;
        };
        // The listener hangs on a node of its own, so removing the scene's children also silences
        // it.
        Node* owner = Node::create();
        physicsScene->addChild(owner);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, owner);
        return l;
    }

    Scene* physicsScene = nullptr;
    PhysicsWorld* world = nullptr;
};

}  // namespace

TEST_F(PhysicsTest, ABodyFallsUnderGravityAsTheClosedFormWithinAStep) {
    world->setGravity(Vec2(0, -600));
    Node* n = place(PhysicsBody::createCircle(10), Vec2(300, 700));
    frame(60);
    // Sixty steps make one second, so the closed form gives 700 - 300 = 400.
    float t = 60 * kDt;
    float closed = 700 - 0.5f * 600 * t * t;
    // Stepwise integration differs from the exact curve by less than one step's travel at the
    // final speed: 600 / 60 = 10 points.
    EXPECT_NEAR(n->getPositionY(), closed, 600 * t * kDt);
    EXPECT_NEAR(n->getPhysicsBody()->getVelocity().y, -600 * t, 1e-2);
    EXPECT_FLOAT_EQ(n->getPositionX(), 300);

    // gravity changed at run time: the fall goes on at the velocity it had
    world->setGravity(Vec2(0, 0));
    float y = n->getPositionY();
    frame(30);
    // With gravity gone the body keeps its 600 points a second, so half a second takes it 300
    // points further down.
    EXPECT_NEAR(n->getPositionY(), y - 600 * t * 30 * kDt, 0.5f);

    // a body without gravity floats in a world with it
    world->setGravity(Vec2(0, -600));
    Node* still = place(PhysicsBody::createCircle(10), Vec2(600, 700));
    still->getPhysicsBody()->setGravityEnable(false);
    frame(30);
    // The comparison is exact: without gravity the body must not drift at all.
    EXPECT_EQ(still->getPosition(), Vec2(600, 700));
}

TEST_F(PhysicsTest, ABodySwitchedFromStaticToDynamicFallsAndStopsWhenSwitchedBack) {
    world->setGravity(Vec2(0, -600));
    PhysicsBody* body = PhysicsBody::createBox(Size(40, 40));
    body->setDynamic(false);
    Node* n = place(body, Vec2(200, 600));
    frame(20);
    EXPECT_EQ(n->getPosition(), Vec2(200, 600));

    body->setDynamic(true);
    frame(20);
    float fallen = n->getPositionY();
    // A third of a second of falling covers about 33 points and reaches about 200 points a second,
    // so both limits leave ample room.
    EXPECT_LT(fallen, 600 - 10);
    EXPECT_LT(body->getVelocity().y, -100);

    body->setDynamic(false);
    frame(20);
    EXPECT_FLOAT_EQ(n->getPositionY(), fallen);
    // Turning static also drops the speed, so a later switch back to dynamic would not start with
    // the old fall.
    EXPECT_EQ(body->getVelocity(), Vec2(0, 0));
}

TEST_F(PhysicsTest, MassComesFromDensityAndAreaAndAnImpulseGivesItsVelocity) {
    PhysicsBody* circle = PhysicsBody::createCircle(10, PhysicsMaterial(2, 0, 0));
    // Mass is density times area: 2 * pi * 10 * 10, about 628.3.
    EXPECT_NEAR(circle->getMass(), 2 * kPi * 100, 1e-2);
    // The box is offset from its node by 10 points. That must change neither its mass, 20 * 7200 =
    // 144000, nor the way an impulse moves it.
    PhysicsBody* box = PhysicsBody::createBox(Size(120, 60), PhysicsMaterial(20, 0, 0.5f), Vec2(0, -10));
    EXPECT_FLOAT_EQ(box->getMass(), 20 * 120 * 60);

    place(circle, Vec2(100, 100));
    Node* n = place(box, Vec2(500, 400));
    // Impulse divided by mass is the change in velocity, so scaling by the mass asks for exactly
    // (300, -60). One second later the node has moved from (500, 400) to (800, 340).
    box->applyImpulse(Vec2(box->getMass() * 300, box->getMass() * -60));
    EXPECT_NEAR(box->getVelocity().x, 300, 1e-3);
    EXPECT_NEAR(box->getVelocity().y, -60, 1e-3);
    frame(60);
    EXPECT_NEAR(n->getPositionX(), 800, 0.5f);
    EXPECT_NEAR(n->getPositionY(), 340, 0.5f);
    EXPECT_NEAR(n->getRotation(), 0, 1e-3);  // through the centre: no turn
}

TEST_F(PhysicsTest, RotationLockedWhereAsked) {
    Node* turns = place(PhysicsBody::createBox(Size(40, 40)), Vec2(200, 300));
    Node* locked = place(PhysicsBody::createBox(Size(40, 40)), Vec2(600, 300));
    locked->getPhysicsBody()->setRotationEnable(false);
    for (Node* n : {turns, locked}) {
        PhysicsBody* b = n->getPhysicsBody();
        // The push acts 20 points to the side of the centre, so it both lifts the box at 50 points
        // a second and tries to turn it.
        b->applyImpulse(Vec2(0, b->getMass() * 50), Vec2(20, 0));
    }
    frame(30);
    // Only the amount of turning is checked, so the test does not depend on the sign convention.
    EXPECT_GT(std::fabs(turns->getRotation()), 5);
    EXPECT_EQ(locked->getRotation(), 0);
    // Locking the rotation must not hinder the lift: 50 points a second for half a second is 25
    // points.
    EXPECT_NEAR(locked->getPositionY(), 300 + 25, 0.5f);
}

TEST_F(PhysicsTest, ANodeMovedByHandTakesItsBodyAlongAndKeepsItsVelocity) {
    Node* n = place(PhysicsBody::createCircle(10), Vec2(100, 100));
    n->getPhysicsBody()->setVelocity(Vec2(60, 0));
    frame(10);
    n->setPosition(Vec2(700, 500));
    frame();
    // The new position is taken over before the step, and the kept velocity of 60 then adds one
    // point in that same frame.
    EXPECT_NEAR(n->getPositionX(), 701, 1e-3);
    EXPECT_FLOAT_EQ(n->getPositionY(), 500);
    EXPECT_NEAR(n->getPhysicsBody()->getPosition().x, 701, 1e-3);
    EXPECT_NEAR(n->getPhysicsBody()->getVelocity().x, 60, 1e-3);
}

TEST_F(PhysicsTest, ABodyMovedByAnActionPushesADynamicOne) {
    PhysicsBody* pusher = PhysicsBody::createBox(Size(40, 200));
    pusher->setDynamic(false);
    Node* wall = place(pusher, Vec2(100, 300));
    Node* ball = place(PhysicsBody::createCircle(20, PhysicsMaterial(1, 0, 0)), Vec2(300, 300));
    wall->runAction(MoveBy::create(1.0f, Vec2(400, 0)));
    // One frame more than the 60 the action needs, so it has certainly finished.
    frame(61);
    EXPECT_EQ(wall->getPosition(), Vec2(500, 300));  // the action alone places the pusher
    // The wall's centre ends at 500, its half width is 20 and the ball's radius is 20, so the
    // ball's centre cannot be below 540; one point is allowed for overlap.
    EXPECT_GE(ball->getPositionX(), 500 + 20 + 20 - 1);
    EXPECT_GT(ball->getPhysicsBody()->getVelocity().x, 100);

    // a static body the ball runs into stays put
    Node* ball2 = place(PhysicsBody::createCircle(20, PhysicsMaterial(1, 0, 0)), Vec2(100, 600));
    PhysicsBody* post = PhysicsBody::createBox(Size(40, 200));
    post->setDynamic(false);
    Node* postNode = place(post, Vec2(300, 600));
    ball2->getPhysicsBody()->setVelocity(Vec2(400, 0));
    frame(60);
    EXPECT_EQ(postNode->getPosition(), Vec2(300, 600));
    // Unhindered, the ball would reach 500. The post's near face is at 280, so a ball of radius 20
    // stops with its centre near 260.
    EXPECT_LT(ball2->getPositionX(), 300 - 20 - 20 + 1);
}

// The rule under test is (catA & testB) != 0 and (catB & testA) != 0. For 4/4 with 1/4 the first
// half holds, but 1 & 4 is 0, so nothing is reported.
TEST_F(PhysicsTest, ABeginIsReportedOnlyWhenEachCategoryMeetsTheOthersContactTest) {
    struct Case {
        uint32_t catA, testA, catB, testB;
        bool reported;
    } cases[] = {
        {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, false},  // the defaults
        {4, 4, 4, 4, true},     {2, 1, 2, 1, false}, {2, 1, 1, 2, true},
        {4, 4, 1, 4, false},    {1, 4, 4, 1, true},  {3, 1, 1, 1, true},
        {0xFFFFFFFF, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Swapping exchanges the places and the order in which the bodies join the scene, which
        // must not change the answer.
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::to_string(c.catA) + "/" + std::to_string(c.testA) + " with " +
                         std::to_string(c.catB) + "/" + std::to_string(c.testB) + (swapped ? " swapped" : ""));
            // This also removes the previous round's listener, whose pointer leads to a vector
            // that no longer exists.
            physicsScene->removeAllChildren();
            std::vector<PhysicsContact> seen;
            listen(true, &seen);
            PhysicsBody* a = PhysicsBody::createCircle(20);
            PhysicsBody* b = PhysicsBody::createCircle(20);
            a->setCategoryBitmask(c.catA);
            a->setContactTestBitmask(c.testA);
            b->setCategoryBitmask(c.catB);
            b->setContactTestBitmask(c.testB);
            place(swapped ? b : a, Vec2(100, 300));
            place(swapped ? a : b, Vec2(300, 300));
            a->setVelocity(Vec2(swapped ? -300 : 300, 0));
            // At 5 points a frame the gap of 200 shrinks to the touching distance of 40 after 32
            // frames, so 40 frames include the contact.
            frame(40);
            ASSERT_EQ(seen.size(), c.reported ? 1u : 0u);
            if (c.reported) {
                PhysicsBody* first = seen[0].getShapeA()->getBody();
                PhysicsBody* second = seen[0].getShapeB()->getBody();
                // Which body comes as shape A is left open, so either order is accepted.
                EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
                EXPECT_NE(first->getNode(), nullptr);
            }
            // reported or not, the two collided (a stopped short of b)
            float gap = std::fabs(b->getPosition().x - a->getPosition().x);
            // Two radii of 20 keep the centres 40 apart; one point of overlap is tolerated. The
            // contact test masks decide about reporting only, not about colliding.
            EXPECT_GE(gap, 40 - 1);
        }
    }
}

TEST_F(PhysicsTest, CollisionBitmasksLetBodiesPassThrough) {
    PhysicsBody* a = PhysicsBody::createCircle(20);
    PhysicsBody* b = PhysicsBody::createCircle(20);
    a->setCategoryBitmask(1);
    // Setting the mask on one side is enough to let the pair pass; the other body keeps its
    // default.
    b->setCollisionBitmask(2);  // does not collide with category 1
    place(a, Vec2(100, 300));
    place(b, Vec2(300, 300));
    a->setVelocity(Vec2(600, 0));
    frame(60);
    // Free travel ends at 700, whereas a collision would have held the ball up near b at 300.
    EXPECT_GT(a->getPosition().x, 600);
}

TEST_F(PhysicsTest, ABeginAListenerRefusesLetsTheBodiesPassAndTheListenerSeesNodesAndTags) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        // Drops the last round's bodies and its listener, which refers to that round's tag list.
        physicsScene->removeAllChildren();
        std::vector<int> tags;
        auto* l = EventListenerPhysicsContact::create();
        l->onContactBegin = [&](PhysicsContact& c) {
            PhysicsBody* first = c.getShapeA()->getBody();
            PhysicsBody* second = c.getShapeB()->getBody();
            // Adding the tags makes the result independent of shape order: 100 + 200 is 300 either
            // way.
            tags.push_back(first->getTag() + second->getTag());
            EXPECT_EQ(first->getNode()->getPhysicsBody(), first);
            EXPECT_EQ(second->getNode()->getPhysicsBody(), second);
            return accept;
        };
        Node* owner = Node::create();
        physicsScene->addChild(owner);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, owner);
        PhysicsBody* a = PhysicsBody::createCircle(20);
        PhysicsBody* b = PhysicsBody::createCircle(20);
        a->setTag(100);
        b->setTag(200);
        for (PhysicsBody* body : {a, b}) {
            body->setCategoryBitmask(4);
            body->setContactTestBitmask(4);
        }
        place(a, Vec2(100, 300));
        place(b, Vec2(300, 300));
        a->setVelocity(Vec2(600, 0));
        frame(60);
        // Exactly one begin comes in both rounds, so refusing it must not cause it to be asked
        // again while the two overlap.
        EXPECT_EQ(tags, std::vector<int>{300});
        // A refused begin turns the collision off for the pair, and a passes through to about 700;
        // an accepted one keeps it behind b.
        if (accept) EXPECT_LT(a->getPosition().x, b->getPosition().x);
        else EXPECT_GT(a->getPosition().x, 600);
    }
}

TEST_F(PhysicsTest, ANodeRemovedDuringAContactCallbackReachesNoLaterCallback) {
    // a lands on b and c at once: both begins come in one step
    PhysicsBody* a = PhysicsBody::createBox(Size(200, 20));
    PhysicsBody* b = PhysicsBody::createCircle(20);
    PhysicsBody* c = PhysicsBody::createCircle(20);
    for (PhysicsBody* body : {a, b, c}) body->setContactTestBitmask(0xFFFFFFFF);
    // The flat box is centred over two circles 80 points to each side, within its half width of
    // 100 and at equal height. Its underside falls from 390 to their tops at 320 and meets both in
    // the same step.
    Node* na = place(a, Vec2(300, 400));
    place(b, Vec2(220, 300));
    place(c, Vec2(380, 300));
    a->setVelocity(Vec2(0, -300));
    std::vector<const Node*> seen;
    int calls = 0;
    auto* first = EventListenerPhysicsContact::create();
    first->onContactBegin = [&](PhysicsContact& ct) {
        ++calls;
        seen.push_back(ct.getShapeA()->getBody()->getNode());
        seen.push_back(ct.getShapeB()->getBody()->getNode());
        // The pointer doubles as a flag: it is cleared after the removal, so the node is removed
        // once only.
        if (na) {
            na->removeFromParent();  // the last reference: the node and its body go now
            na = nullptr;
        }
        return true;
    };
    auto* second = EventListenerPhysicsContact::create();
    second->onContactBegin = [&](PhysicsContact&) {
        EXPECT_EQ(na, nullptr);  // the first listener has run
        // This must not run even for the begin the first listener is handling, because the body
        // disappeared before the second one's turn.
        ADD_FAILURE() << "a begin of the removed body reached a listener";
        return true;
    };
    Node* owner = Node::create();
    physicsScene->addChild(owner);
    auto* d = Director::getInstance()->getEventDispatcher();
    d->addEventListenerWithSceneGraphPriority(first, owner);
    // Both listeners share one owner, so the order of adding them decides which runs first; the
    // test needs the removing one in front.
    d->addEventListenerWithSceneGraphPriority(second, owner);
    frame(30);
    // One call in total: the other begin of the same step, with the second circle, is dropped
    // along with the body.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world->getBodies().size(), 2u);
    // The contact was never resolved either, so the circle got no push from the box that vanished.
    EXPECT_EQ(b->getVelocity(), Vec2(0, 0));
}

TEST_F(PhysicsTest, BodiesLeaveTheWorldWithTheirNodesAndNoContactReachesAGoneListener) {
    Node* n = place(PhysicsBody::createCircle(10), Vec2(100, 100));
    PhysicsBody* body = n->getPhysicsBody();
    // Keeps the body readable after its node has died. The matching release comes once the checks
    // on it are done.
    body->retain();
    EXPECT_EQ(body->getWorld(), world);
    // Without this reference the removal on the next line could destroy the node, and it could not
    // be added again.
    n->retain();
    n->removeFromParent();  // off stage: out of the world, still attached
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), n);
    physicsScene->addChild(n);
    EXPECT_EQ(body->getWorld(), world);
    n->removeFromParent();
    n->release();
    frame();  // the pool lets go: the node dies and the body forgets it
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_TRUE(world->getBodies().empty());
    body->release();

    // a listener whose node has gone hears nothing
    std::vector<PhysicsContact> seen;
    auto* l = listen(true, &seen);
    // The listener is still registered when its owner leaves the scene, and that removal alone
    // must silence it.
    l->getAssociatedNode()->removeFromParent();
    PhysicsBody* a = PhysicsBody::createCircle(20);
    PhysicsBody* b = PhysicsBody::createCircle(20);
    // The default category has all bits set, so a test mask of 1 on both sides would be enough for
    // a report.
    a->setContactTestBitmask(1);
    b->setContactTestBitmask(1);
    place(a, Vec2(100, 300));
    place(b, Vec2(300, 300));
    a->setVelocity(Vec2(600, 0));
    frame(60);
    EXPECT_TRUE(seen.empty());
}

TEST_F(PhysicsTest, AnEdgeBoxHoldsTheBodiesInside) {
    world->setGravity(Vec2(0, -600));
    PhysicsBody* wall = PhysicsBody::createEdgeBox(Size(1024, 768), PhysicsMaterial(1, 0, 0.5f), 1);
    EXPECT_FALSE(wall->isDynamic());
    // Centred at (512, 384), the box spans 0 to 1024 by 0 to 768, which puts its floor at y = 0.
    place(wall, Vec2(512, 384));
    Node* box = place(PhysicsBody::createBox(Size(45, 360), PhysicsMaterial(1, 0.1f, 0.5f), Vec2(0.5f, 0.5f)),
                      Vec2(512, 400));
    frame(240);
    // The tall box starts with its lower edge about 220 points up and comes to rest standing on
    // the floor, so its centre sits at half its height, 180. The margin of 3 covers the half-point
    // offset, the border and slight overlap.
    EXPECT_NEAR(box->getPositionY(), 180, 3);
    EXPECT_NEAR(box->getPhysicsBody()->getVelocity().y, 0, 5);

}

TEST_F(PhysicsTest, TheWorldAdvancesInFixedStepsKeepingTheRemainder) {
    Node* n = place(PhysicsBody::createCircle(10), Vec2(100, 100));
    n->getPhysicsBody()->setVelocity(Vec2(60, 0));  // 1 point a step
    // Calling advance directly controls the elapsed time exactly: 0.05 seconds holds three steps
    // of 1/60.
    world->advance(0.05f);                          // three steps
    EXPECT_NEAR(n->getPositionX(), 103, 1e-3);
    // A step needs about 0.0167 seconds, so 0.01 is only saved. The second 0.01 brings the sum to
    // 0.02, which pays for one step.
    world->advance(0.01f);  // not a whole step yet
    EXPECT_NEAR(n->getPositionX(), 103, 1e-3);
    world->advance(0.01f);
    EXPECT_NEAR(n->getPositionX(), 104, 1e-3);
    world->advance(10);  // after a stall it catches up only a few steps
    // Ten seconds would be 600 steps and 600 points; the world must run fewer than ten and not
    // freeze the game while catching up.
    EXPECT_LT(n->getPositionX(), 104 + 10);
}

TEST_F(PhysicsTest, AGrabbedBodyFollowsItsNodeAtABoundedSpeedAndTurnsWithIt) {
    PhysicsBody* body = PhysicsBody::createBox(Size(45, 360), PhysicsMaterial(1, 0.1f, 0.5f), Vec2(0.5f, 0.5f));
    Node* n = place(body, Vec2(200, 300));
    n->setRotation(40);
    frame();
    // The argument limits the pulling force. Mass times top speed divided by the step is just
    // enough to bring the body from rest to top speed in a single step.
    body->grab(body->getMass() * PhysicsWorld::kMaxSpeed / PhysicsWorld::kStep);
    EXPECT_TRUE(body->isGrabbed());
    frame(5);
    EXPECT_LT(n->getPosition().distance(Vec2(200, 300)), 0.01f);  // the grab itself moves nothing
    // The position is set once and stays the target over the following frames while the body
    // travels to it.
    n->setPosition(Vec2(700, 500));
    n->setRotation(0);
    float fastest = 0;
    for (int i = 0; i < 30; ++i) {
        frame();
        fastest = std::max(fastest, body->getVelocity().length());
        EXPECT_LE(body->getVelocity().length(), PhysicsWorld::kMaxSpeed + 0.01f);
    }
    // The bound must really be approached, or the checks inside the loop would pass for a body
    // that merely crawls.
    EXPECT_GT(fastest, PhysicsWorld::kMaxSpeed * 0.9f);
    EXPECT_LT(n->getPosition().distance(Vec2(700, 500)), 0.01f);
    EXPECT_NEAR(n->getRotation(), 0, 0.01f);
}

// A non-dynamic body starts static and becomes kinematic when its node moves. Moves up to the
// speed bound give it the node's speed, so it pushes what it meets; a larger move in one frame
// counts as a jump and sweeps nothing.
TEST_F(PhysicsTest, ANonDynamicBodyIsStaticUntilMovedThenFollowsAtItsNodesSpeedOrJumps) {
    struct Case {
        const char* name;
        float perFrame;  // the node's move each frame, points
        int frames;
        bool jumps;
    } cases[] = {
        {"slow", 10, 20, false},
        {"at the bound", PhysicsWorld::kMaxSpeed * kDt, 8, false},
        {"one jump past the ball", 300, 1, true},
    };
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own row, 150 points above the last.
        y += 150;
        PhysicsBody* pusherBody = PhysicsBody::createBox(Size(20, 100));
        pusherBody->setDynamic(false);
        Node* pusher = place(pusherBody, Vec2(100, y));
        Node* ball = place(PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0)), Vec2(150, y));
        frame(3);
        EXPECT_FALSE(pusherBody->isKinematic());
        float fastest = 0;
        for (int i = 1; i <= c.frames; ++i) {
            pusher->setPosition(Vec2(100 + c.perFrame * float(i), y));
            frame();
            // Unlike a grabbed body, this one lies exactly where its node was put after each
            // frame.
            EXPECT_EQ(pusherBody->getPosition(), pusher->getPosition());
            fastest = std::max(fastest, ball->getPhysicsBody()->getVelocity().length());
        }
        EXPECT_TRUE(pusherBody->isKinematic());
        if (c.jumps) {
            EXPECT_EQ(pusherBody->getVelocity(), Vec2(0, 0));
            // The pusher went from 100 to 400 in one frame, past the ball at 150, which must not
            // have been touched.
            EXPECT_EQ(ball->getPosition(), Vec2(150, y));  // jumped over, not swept
        } else {
            // The speed is the node's move divided by the frame time: 10 points a frame gives 600
            // a second.
            EXPECT_NEAR(pusherBody->getVelocity().x, c.perFrame / kDt, 1e-2f);
            EXPECT_GE(ball->getPositionX(), pusher->getPositionX() + 10);  // pushed ahead of its face
        }
        EXPECT_LE(fastest, PhysicsWorld::kMaxSpeed + 1e-2f);
        pusher->removeFromParent();
        ball->removeFromParent();
    }
    // a static body put somewhere new by a jump is met there
    PhysicsBody* postBody = PhysicsBody::createBox(Size(40, 200));
    postBody->setDynamic(false);
    Node* post = place(postBody, Vec2(300, 700));
    frame();
    post->setPosition(Vec2(600, 700));
    // Declares the move a jump, so the 300 points in between are not swept.
    postBody->jumpToNode();
    EXPECT_TRUE(postBody->isKinematic());
    // The ball starts between the post's old place and its new one and flies towards the new one.
    Node* ball = place(PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0)), Vec2(450, 700));
    ball->getPhysicsBody()->setVelocity(Vec2(600, 0));
    frame(60);
    // The moved post's near face is at 580, so a ball of radius 10 stops near 570; with nothing
    // there it would fly on to 1050.
    EXPECT_LT(ball->getPositionX(), 600 - 20 - 10 + 1);
}

// A ball at the speed bound against a wall whose half thickness and the ball's radius just
// pass one step's travel: it never comes out on the far side, wherever the steps fall.
TEST_F(PhysicsTest, NothingOutrunsTheSpeedBoundOrPassesAWallThickerThanAStep) {
    // Half the width is 31, and with the ball's radius of 10 that makes 41 points from the wall's
    // middle to the centre of a touching ball.
    PhysicsBody* wallBody = PhysicsBody::createBox(Size(62, 2000));
    wallBody->setDynamic(false);
    place(wallBody, Vec2(800, 400));
    const float step = PhysicsWorld::kMaxSpeed * kDt;
    // The eight starts lie 5 points apart, so the ball meets the wall at a different point of its
    // step each time.
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        Node* ball = place(PhysicsBody::createCircle(10, PhysicsMaterial(1, 0.5f, 0)), Vec2(400 + 5.0f * float(phase), 400));
        // The impulse asks for 10000 points a second, which the world must cut to its bound.
        ball->getPhysicsBody()->applyImpulse(Vec2(ball->getPhysicsBody()->getMass() * 10000, 0));
        float x = ball->getPositionX();
        for (int i = 0; i < 60; ++i) {
            frame();
            EXPECT_LE(ball->getPhysicsBody()->getVelocity().length(), PhysicsWorld::kMaxSpeed + 1e-2f);
            EXPECT_LE(std::fabs(ball->getPositionX() - x), step + 1e-2f);
            x = ball->getPositionX();
            // Past the middle the ball would be pushed out on the far side, so the test stops at
            // once there.
            ASSERT_LT(x, 800);  // short of the wall's middle, so pushed back out
        }
        // The near face is at 769, so a ball of radius 10 that bounced off has its centre below
        // 759.
        EXPECT_LT(x, 800 - 31 - 10);  // bounced off
        ball->removeFromParent();
    }
}

TEST_F(PhysicsTest, AGrabbedBodyPushesButStopsAtAWallAndKeepsItsSpeedWhenLetGo) {
    PhysicsBody* wallBody = PhysicsBody::createBox(Size(40, 600));
    wallBody->setDynamic(false);
    place(wallBody, Vec2(700, 400));
    PhysicsBody* held = PhysicsBody::createCircle(30, PhysicsMaterial(1, 0, 0));
    Node* hand = place(held, Vec2(200, 400));
    Node* ball = place(PhysicsBody::createCircle(20, PhysicsMaterial(1, 0, 0)), Vec2(400, 400));
    frame();
    held->grab(held->getMass() * PhysicsWorld::kMaxSpeed / PhysicsWorld::kStep);
    // the hand goes through the wall; the held body pushes the ball into it and stops there
    hand->setPosition(Vec2(900, 400));
    for (int i = 0; i < 120; ++i) {
        frame();
        EXPECT_LE(ball->getPhysicsBody()->getVelocity().length(), PhysicsWorld::kMaxSpeed + 1e-2f);
    }
    // The ball is pinned against the wall's face at 680, which puts its centre near 660.
    EXPECT_LT(ball->getPositionX(), 700 - 20 - 20 + 1);
    // The stack at the wall is the ball, 40 across, then the held body's radius of 30: 680 - 40 -
    // 30 = 610. The node reads back the body's real place, not the 900 it was given.
    EXPECT_LT(hand->getPositionX(), 700 - 20 - 40 - 30 + 2);
    EXPECT_GT(hand->getPositionX(), 500);

    // carried up at 600 points a second and let go: it flies on at that speed
    ball->removeFromParent();
    for (int i = 1; i <= 30; ++i) {
        // Ten points a frame is 600 a second. At x = 500 the climb stays clear of the wall, so the
        // hand alone sets the speed.
        hand->setPosition(Vec2(500, 400 + 10.0f * float(i)));
        frame();
    }
    EXPECT_NEAR(held->getVelocity().y, 600, 5);
    held->letGo();
    EXPECT_FALSE(held->isGrabbed());
    const float y = hand->getPositionY();
    frame(10);
    // Ten frames after the release the body has gone another 100 points, so letting go neither
    // brakes it nor throws it.
    EXPECT_NEAR(hand->getPositionY(), y + 100, 2);

    // a jump puts the body where its node is, at rest, with or without a grab
    for (bool grabbed : {false, true}) {
        if (grabbed) held->grab(1e9f);
        hand->setPosition(Vec2(100, 100));
        // Without the jump, a grabbed body would treat the new position as a target and travel
        // there; this puts it there at once.
        held->jumpToNode();
        EXPECT_EQ(held->getPosition(), Vec2(100, 100));
        EXPECT_EQ(held->getVelocity(), Vec2(0, 0));
        frame(5);
        // Five more frames must leave it in place, with no leftover speed or pull from the grab.
        EXPECT_LT(hand->getPosition().distance(Vec2(100, 100)), 0.01f);
    }
}
