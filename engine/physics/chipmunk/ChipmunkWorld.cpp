#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/chipmunk/ChipmunkState.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::Verdict;
using physics_detail::WorldState;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kMaxStepsPerAdvance = 8;
// Enough for a held body pressing a chain of bodies against a wall: the wall wins.
constexpr int kSolverIterations = 20;

// The node's anchor point in scene space, and its clockwise rotation there.
Vec2 scenePoint(const Node* n) {
    const Node* p = n->getParent();
    return p ? p->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

float sceneDegrees(const Node* n) {
    float d = 0;
    for (; n; n = n->getParent()) d += n->getRotation();
    return d;
}

// Nodes turn clockwise in degrees, Chipmunk counter-clockwise in radians: 90 becomes about -1.571.
cpFloat toAngle(float clockwiseDegrees) { return -cpFloat(clockwiseDegrees) * kPi / 180; }

// Debian's Chipmunk is a debug build: the first space of the process prints a banner on
// standard output, where the trace goes. That space is made while standard output points
// at /dev/null; the stream stays locked meanwhile, so no other thread's line is lost.
cpSpace* newSpace() {
    static std::once_flag once;
    cpSpace* first = nullptr;
    std::call_once(once, [&first] {
        flockfile(stdout);
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const bool away = saved >= 0 && null >= 0 && dup2(null, STDOUT_FILENO) >= 0;
        first = cpSpaceNew();
        std::fflush(stdout);
        if (away) dup2(saved, STDOUT_FILENO);
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        funlockfile(stdout);
    });
    return first ? first : cpSpaceNew();
}

PhysicsBody* bodyOf(cpShape* s) { return static_cast<PhysicsShape*>(cpShapeGetUserData(s))->getBody(); }

cpBool onBegin(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* w = static_cast<WorldState*>(data);
    if (!w->listening) return cpTrue;
    CP_ARBITER_GET_SHAPES(arb, a, b);
    PhysicsBody* ba = bodyOf(a);
    PhysicsBody* bb = bodyOf(b);
    bool reported = (ba->getCategoryBitmask() & bb->getContactTestBitmask()) != 0 &&
                    (bb->getCategoryBitmask() & ba->getContactTestBitmask()) != 0;
    if (!reported) return cpTrue;
    // onPreSolve runs for this pair later in the same step and must already find it pending.
    w->verdicts[physics_detail::pairKey(a, b)] = Verdict::Pending;
    physics_detail::BegunContact c;
    c.a.reset(ba);
    c.b.reset(bb);
    c.shapeA = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
    c.shapeB = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
    c.cpA = a;
    c.cpB = b;
    w->begun.push_back(std::move(c));
    return cpTrue;
}

// A pair waiting for its listeners does not collide yet; a refused one not until it separates.
cpBool onPreSolve(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* w = static_cast<WorldState*>(data);
    if (w->verdicts.empty()) return cpTrue;
    CP_ARBITER_GET_SHAPES(arb, a, b);
    auto it = w->verdicts.find(physics_detail::pairKey(a, b));
    if (it == w->verdicts.end()) return cpTrue;
    if (it->second == Verdict::Refused) {
        // cpArbiterIgnore lasts until the shapes separate, so the verdict has done its work.
        w->verdicts.erase(it);
        cpArbiterIgnore(arb);
    }
    // False skips the collision for this step only, so a pending pair is looked up again at the
    // next.
    return cpFalse;
}

// Forgets the pair, so its next touch starts as a new begin.
void onSeparate(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* w = static_cast<WorldState*>(data);
    CP_ARBITER_GET_SHAPES(arb, a, b);
    w->verdicts.erase(physics_detail::pairKey(a, b));
}

bool isIn(const PhysicsBody* b, const PhysicsWorld* w) { return b->getWorld() == w && b->getNode(); }

}  // namespace

namespace physics_detail {

WorldState::~WorldState() {
    if (space) cpSpaceFree(space);
}

void placeBodyAtNode(PhysicsBody* body) {
    BodyState* s = body->state();
    const Node* n = body->getNode();
    s->placedAt = scenePoint(n);
    s->placedDegrees = sceneDegrees(n);
    // the turn first: Chipmunk turns a body about its centre of gravity, which would move
    // an origin placed before it
    cpBodySetAngle(s->body, toAngle(s->placedDegrees));
    cpBodySetPosition(s->body, cpv(s->placedAt.x, s->placedAt.y));
}

}  // namespace physics_detail

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene), state_(new WorldState()) {
    state_->space = newSpace();
    cpSpaceSetIterations(state_->space, kSolverIterations);
    cpSpaceSetGravity(state_->space, cpv(gravity_.x, gravity_.y));
    cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(state_->space);
    h->beginFunc = onBegin;
    h->preSolveFunc = onPreSolve;
    h->separateFunc = onSeparate;
    h->userData = state_.get();
}

PhysicsWorld::~PhysicsWorld() {
    // A copy, because leaveWorld takes each body out of bodies_ through remove. This runs before
    // state_ frees the space the shapes are in.
    std::vector<PhysicsBody*> left = bodies_;
    for (PhysicsBody* b : left) b->leaveWorld();
    state_->begun.clear();
}

void PhysicsWorld::setGravity(const Vec2& g) {
    gravity_ = g;
    cpSpaceSetGravity(state_->space, cpv(g.x, g.y));
}

void PhysicsWorld::add(PhysicsBody* body) { bodies_.push_back(body); }

void PhysicsWorld::remove(PhysicsBody* body) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
    // Verdicts are keyed by shape address; one left behind could be applied to a later shape at
    // the same address.
    for (cpShape* s : body->state()->shapes)
        for (auto it = state_->verdicts.begin(); it != state_->verdicts.end();)
            it = (it->first.first == s || it->first.second == s) ? state_->verdicts.erase(it) : std::next(it);
}

void PhysicsWorld::advance(float seconds) {
    // For example, 0.04 s runs two steps and leaves about 0.0067 s for the next call.
    pending_ += seconds;
    int steps = 0;
    // a frame of exactly kStep always makes one step, whatever the rounding
    while (pending_ >= kStep * 0.999f) {
        // A stall of one second runs eight steps, and the ninth pass drops the rest.
        if (++steps > kMaxStepsPerAdvance) {
            pending_ = 0;  // after a stall, catch up no further
            break;
        }
        step(kStep);
        pending_ -= kStep;
    }
}

void PhysicsWorld::step(float dt) {
    // syncNodesToBodies divides by dt.
    if (dt <= 0) return;
    bool listening = false;
    Director::getInstance()->getEventDispatcher()->forEachListener(EventListener::Type::PHYSICS_CONTACT, scene_,
                                                                   [&](EventListener*) { listening = true; });
    state_->listening = listening;
    syncNodesToBodies(dt);
    cpSpaceStep(state_->space, dt);
    syncBodiesToNodes();
    // Last, when the space is unlocked and no loop is walking bodies_, so listeners may remove
    // bodies.
    deliverContacts();
}

namespace {

// The velocity that covers `delta` in one step of dt, or false when that is faster than
// `limit` (a jump).
bool motion(cpVect delta, cpFloat dt, cpFloat limit, cpVect& v) {
    v = cpvmult(delta, 1.0 / dt);
    return cpvlength(v) <= limit * (1 + 1e-6);
}

bool turn(cpFloat delta, cpFloat dt, cpFloat limit, cpFloat& w) {
    w = delta / dt;
    return std::fabs(w) <= limit * (1 + 1e-6);
}

// A grabbing hand moves to its node's new place and turn; the joints pull the body after it.
void moveHand(BodyState* s, const Vec2& at, float degrees, bool moved, bool turned, cpFloat dt) {
    cpVect v = cpvzero;
    if (moved) {
        const cpVect to = cpv(at.x, at.y);
        if (!motion(cpvsub(to, cpBodyGetPosition(s->hand)), dt, PhysicsWorld::kMaxSpeed, v))
            v = cpvmult(cpvnormalize(v), PhysicsWorld::kMaxSpeed);
        cpBodySetPosition(s->hand, to);
    }
    cpBodySetVelocity(s->hand, v);
    cpFloat w = 0;
    if (turned) {
        const cpFloat to = toAngle(degrees);
        w = (to - cpBodyGetAngle(s->hand)) / dt;
        cpBodySetAngle(s->hand, to);
    }
    cpBodySetAngularVelocity(s->hand, w);
}

}  // namespace

// A node moved since the last step takes its body along: a dynamic body jumps there with
// its velocity kept, a grabbed one is pulled there, a non-dynamic one is driven there
// through the step with the node's own speed, or put there when that is beyond the bound.
void PhysicsWorld::syncNodesToBodies(float dt) {
    for (PhysicsBody* b : bodies_) {
        BodyState* s = b->state();
        Node* n = b->getNode();
        const Vec2 at = scenePoint(n);
        const float degrees = sceneDegrees(n);
        const bool moved = at != s->placedAt;
        const bool turned = degrees != s->placedDegrees;
        if (b->isGrabbed()) {
            if (s->hand) moveHand(s, at, degrees, moved, turned, dt);
            continue;
        }
        if (b->isDynamic()) {
            if (moved || turned) physics_detail::placeBodyAtNode(b);
            continue;
        }
        if (!moved && !turned) {
            if (s->kinematic) {
                cpBodySetVelocity(s->body, cpvzero);
                cpBodySetAngularVelocity(s->body, 0);
            }
            continue;
        }
        if (!s->kinematic) {  // its first move: static no more
            s->kinematic = true;
            cpBodySetType(s->body, CP_BODY_TYPE_KINEMATIC);
        }
        cpFloat w = 0;
        const cpFloat angle = toAngle(degrees);
        if (turned && !turn(angle - cpBodyGetAngle(s->body), dt, kMaxSpeed / b->getReach(), w)) {
            cpBodySetAngle(s->body, angle);  // before the position, as in placeBodyAtNode
            w = 0;
        }
        cpVect v = cpvzero;
        if (moved && !motion(cpvsub(cpv(at.x, at.y), cpBodyGetPosition(s->body)), dt, kMaxSpeed, v)) {
            cpBodySetPosition(s->body, cpv(at.x, at.y));
            v = cpvzero;
        }
        cpBodySetVelocity(s->body, moved ? v : cpvzero);
        cpBodySetAngularVelocity(s->body, turned ? w : 0);
        s->placedAt = at;
        s->placedDegrees = degrees;
    }
}

void PhysicsWorld::syncBodiesToNodes() {
    for (PhysicsBody* b : bodies_) {
        BodyState* s = b->state();
        Node* n = b->getNode();
        if (b->isDynamic()) physics_detail::boundSpeed(s->body);  // what the solver left over
        if (!b->isDynamic()) {
            // exactly where the node is, whatever the integration's rounding
            if (s->kinematic) {
                cpBodySetAngle(s->body, toAngle(s->placedDegrees));
                cpBodySetPosition(s->body, cpv(s->placedAt.x, s->placedAt.y));
            }
            continue;
        }
        cpVect p = cpBodyGetPosition(s->body);
        Node* parent = n->getParent();
        Vec2 at(float(p.x), float(p.y));
        n->setPosition(parent ? parent->convertToNodeSpace(at) : at);
        if (b->isRotationEnabled()) {
            float degrees = -float(cpBodyGetAngle(s->body)) * 180 / kPi;
            n->setRotation(degrees - (parent ? sceneDegrees(parent) : 0));
        }
        s->placedAt = scenePoint(n);
        s->placedDegrees = sceneDegrees(n);
    }
}

void PhysicsWorld::deliverContacts() {
    if (state_->begun.empty()) return;
    std::vector<physics_detail::BegunContact> begun;
    begun.swap(state_->begun);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto& c : begun) {
        bool accepted = true;
        PhysicsContact contact(c.shapeA, c.shapeB);
        dispatcher->forEachListener(EventListener::Type::PHYSICS_CONTACT, scene_, [&](EventListener* l) {
            // an earlier listener may have taken a node off the stage
            if (!isIn(c.a.get(), this) || !isIn(c.b.get(), this)) return;
            auto* pl = static_cast<EventListenerPhysicsContact*>(l);
            // One false is enough to refuse, but later listeners are still asked. A listener
            // without a callback accepts.
            if (pl->onContactBegin && !pl->onContactBegin(contact)) accepted = false;
        });
        // Looked up only after the listeners, since they may have removed a body and its verdicts
        // with it.
        auto it = state_->verdicts.find(physics_detail::pairKey(c.cpA, c.cpB));
        if (it == state_->verdicts.end()) continue;  // separated, or a body left
        if (accepted) state_->verdicts.erase(it);
        else it->second = Verdict::Refused;
    }
}

}  // namespace engine
