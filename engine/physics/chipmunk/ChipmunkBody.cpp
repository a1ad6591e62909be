/*
 * Builds rigid bodies out of Chipmunk objects, moves them in and out of a world's space, and holds
 * them by joints while grabbed. The create functions fill three lists in step (Chipmunk shape,
 * PhysicsShape, mass), and applyMassState turns the stored masses and the dynamic flag into
 * Chipmunk's body type and mass. Chipmunk sums mass only from shapes that are in a space, so
 * enterWorld runs applyMassState again once they are in. A grab outlives a change of world:
 * leaveWorld takes the joints out but keeps the flag, and enterWorld puts them back.
 */
#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/chipmunk/ChipmunkState.h"

namespace engine {
namespace physics_detail {

// Runs after ~PhysicsBody has left the world, so the space no longer points at what is freed here.
BodyState::~BodyState() {
    if (pivot) cpConstraintFree(pivot);
    if (gear) cpConstraintFree(gear);
    if (hand) cpBodyFree(hand);
    for (cpShape* s : shapes) cpShapeFree(s);
    if (body) cpBodyFree(body);
}

void boundSpeed(cpBody* body) {
    // PhysicsBody's constructor sets this user data; the hand of a grab has none and must not be
    // passed in.
    const auto* owner = static_cast<const PhysicsBody*>(cpBodyGetUserData(body));
    const cpFloat vMax = PhysicsWorld::kMaxSpeed;
    const cpVect v = cpBodyGetVelocity(body);
    const cpFloat speed = cpvlength(v);
    if (speed > vMax) cpBodySetVelocity(body, cpvmult(v, vMax / speed));
    // A point at distance r moves at w x r, so a reach of 40 allows 2400 / 40 = 60 radians a
    // second. The create functions keep the reach at 1 or more, so this never divides by zero.
    const cpFloat wMax = vMax / cpFloat(owner->getReach());
    const cpFloat w = cpBodyGetAngularVelocity(body);
    if (std::fabs(w) > wMax) cpBodySetAngularVelocity(body, std::copysign(wMax, w));
}

// Chipmunk moves bodies at the start of a step, so this catches speeds set by setVelocity or an
// impulse since the last one; syncBodiesToNodes bounds again what the solver leaves.
void updatePositionBounded(cpBody* body, cpFloat dt) {
    boundSpeed(body);
    cpBodyUpdatePosition(body, dt);
}

}  // namespace physics_detail

using physics_detail::BodyState;

namespace {

cpVect cp(const Vec2& v) { return cpv(v.x, v.y); }

void updateVelocityWithoutGravity(cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, cpvzero, damping, dt);
}

void setMaterial(cpShape* shape, const PhysicsMaterial& m) {
    cpShapeSetElasticity(shape, m.restitution);
    cpShapeSetFriction(shape, m.friction);
}

}  // namespace

PhysicsBody::PhysicsBody() : state_(new BodyState()) {
    state_->body = cpBodyNew(0, 0);
    cpBodySetUserData(state_->body, this);
    cpBodySetPositionUpdateFunc(state_->body, physics_detail::updatePositionBounded);
}

PhysicsBody::~PhysicsBody() { leaveWorld(); }

void PhysicsBody::addShape(PhysicsShape::Type type, float area) {
    shapes_.emplace_back(new PhysicsShape(this, type, area));
    // Labels the newest Chipmunk shape, so the caller must have pushed it just before. The contact
    // callbacks find the body of a cpShape through this pointer.
    cpShapeSetUserData(state_->shapes.back(), shapes_.back().get());
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    auto* b = new PhysicsBody();
    BodyState* s = b->state_.get();
    s->shapes.push_back(cpCircleShapeNew(s->body, radius, cp(offset)));
    b->reach_ = std::max(1.0f, offset.length() + radius);
    float area = float(cpAreaForCircle(0, radius));
    b->addShape(PhysicsShape::Type::CIRCLE, area);
    s->masses.push_back(material.density * area);
    setMaterial(s->shapes.back(), material);
    b->applyMassState();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    auto* b = new PhysicsBody();
    BodyState* s = b->state_.get();
    float hw = size.width / 2, hh = size.height / 2;
    s->shapes.push_back(cpBoxShapeNew2(s->body, cpBBNew(offset.x - hw, offset.y - hh, offset.x + hw, offset.y + hh), 0));
    // Offset length plus half diagonal: 60 x 80 without an offset gives 50. With an offset it may
    // exceed the true distance, which only makes the turning bound stricter.
    b->reach_ = std::max(1.0f, offset.length() + std::sqrt(hw * hw + hh * hh));
    float area = size.width * size.height;
    b->addShape(PhysicsShape::Type::BOX, area);
    s->masses.push_back(material.density * area);
    setMaterial(s->shapes.back(), material);
    b->applyMassState();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    auto* b = new PhysicsBody();
    BodyState* s = b->state_.get();
    float hw = size.width / 2, hh = size.height / 2, r = border / 2;
    b->reach_ = std::max(1.0f, offset.length() + std::sqrt(hw * hw + hh * hh) + r);
    const Vec2 corners[4] = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh),
                             offset + Vec2(-hw, hh)};
    // Each edge is a thick segment centred on the outline, so half the border lies inside: 100 x
    // 60 with border 4 leaves 96 x 56 free. The modulo joins the last corner to the first.
    for (int i = 0; i < 4; ++i) {
        cpVect p = cp(corners[i]), q = cp(corners[(i + 1) % 4]);
        s->shapes.push_back(cpSegmentShapeNew(s->body, p, q, r));
        float area = float(cpAreaForSegment(p, q, r));
        b->addShape(PhysicsShape::Type::EDGEBOX, area);
        s->masses.push_back(material.density * area);
        setMaterial(s->shapes.back(), material);
    }
    b->dynamic_ = false;
    b->applyMassState();
    b->autorelease();
    return b;
}

void PhysicsBody::applyMassState() {
    cpBody* body = state_->body;
    if (!dynamic_) {
        cpBodySetType(body, state_->kinematic ? CP_BODY_TYPE_KINEMATIC : CP_BODY_TYPE_STATIC);
        return;
    }
    // a massless dynamic body would not move sensibly: give it unit mass
    float total = getMass();
    // Four edges of density 0 get 0.25 each; getMass still returns 0 for them, as the stored
    // masses stay unchanged.
    for (size_t i = 0; i < state_->shapes.size(); ++i) {
        float m = total > 0 ? state_->masses[i] : 1.0f / float(state_->shapes.size());
        cpShapeSetMass(state_->shapes[i], m);
    }
    cpBodySetType(body, CP_BODY_TYPE_DYNAMIC);
    // Must come last: setting a shape's mass makes Chipmunk recompute the moment, which would undo
    // the infinite one. The same recomputation restores a finite moment when rotation is enabled
    // again.
    if (!rotation_ && cpBodyGetSpace(body)) cpBodySetMoment(body, INFINITY);
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic_ == dynamic) return;
    if (!dynamic) letGo();
    dynamic_ = dynamic;
    applyMassState();
}

bool PhysicsBody::isKinematic() const { return !dynamic_ && state_->kinematic; }

void PhysicsBody::grab(float maxForce) {
    setDynamic(true);
    grabForce_ = std::max(0.0f, maxForce);
    if (grabbed_) {
        cpConstraintSetMaxForce(state_->pivot, grabForce_);
        cpConstraintSetMaxForce(state_->gear, cpFloat(grabForce_) * reach_);
        return;
    }
    grabbed_ = true;
    attachHand();
}

// The body stays dynamic afterwards, even if it was not before the grab.
void PhysicsBody::letGo() {
    if (!grabbed_) return;
    grabbed_ = false;
    detachHand();
}

// The hand starts where the body is, so the grab itself moves nothing.
void PhysicsBody::attachHand() {
    BodyState* s = state_.get();
    cpSpace* space = cpBodyGetSpace(s->body);
    // Outside a space only the flag and the force are kept; enterWorld calls this again, and the
    // hold starts then.
    if (!grabbed_ || !space) return;
    if (!s->hand) {
        s->hand = cpBodyNewKinematic();
        // Both anchors are the bodies' origins, not their centres of gravity, because the origin
        // is what sits at the node.
        s->pivot = cpPivotJointNew2(s->hand, s->body, cpvzero, cpvzero);
        s->gear = cpGearJointNew(s->hand, s->body, 0, 1);
        // half of what is left each step, never faster than a finger
        const cpFloat halfAStep = std::pow(0.5, 1.0 / PhysicsWorld::kStep);
        // Chipmunk leaves bias^dt of the error after a step: (0.5^60)^(1/60) = 0.5. A body 40
        // points behind closes 20, then 10, if the force suffices.
        for (cpConstraint* c : {s->pivot, s->gear}) {
            cpConstraintSetErrorBias(c, halfAStep);
            cpConstraintSetCollideBodies(c, cpFalse);
        }
        // Caps the correction at 40 points a step: 100 points behind, half would be 50, but 40 is
        // used.
        cpConstraintSetMaxBias(s->pivot, PhysicsWorld::kMaxSpeed);
        cpConstraintSetMaxBias(s->gear, PhysicsWorld::kMaxSpeed / reach_);
    }
    cpConstraintSetMaxForce(s->pivot, grabForce_);
    cpConstraintSetMaxForce(s->gear, cpFloat(grabForce_) * reach_);
    cpBodySetPosition(s->hand, cpBodyGetPosition(s->body));
    cpBodySetAngle(s->hand, cpBodyGetAngle(s->body));
    cpBodySetVelocity(s->hand, cpvzero);
    cpBodySetAngularVelocity(s->hand, 0);
    cpSpaceAddConstraint(space, s->pivot);
    // With rotation off the moment is infinite and no torque could turn the body, so the gear
    // stays out.
    if (rotation_) cpSpaceAddConstraint(space, s->gear);
}

void PhysicsBody::detachHand() {
    BodyState* s = state_.get();
    cpSpace* space = cpBodyGetSpace(s->body);
    if (!space || !s->hand) return;
    // The gear may not be in the space, and Chipmunk asserts when asked to remove a constraint it
    // does not hold.
    for (cpConstraint* c : {s->pivot, s->gear})
        if (cpSpaceContainsConstraint(space, c)) cpSpaceRemoveConstraint(space, c);
}

void PhysicsBody::jumpToNode() {
    BodyState* s = state_.get();
    if (!world_ || !node_) return;
    if (!dynamic_ && !s->kinematic) {  // a static body is indexed where it stands: it moves no more so
        s->kinematic = true;
        cpBodySetType(s->body, CP_BODY_TYPE_KINEMATIC);
    }
    // Also records the placement, so the next step sees no move of the node and derives no
    // velocity from the jump.
    physics_detail::placeBodyAtNode(this);
    cpBodySetVelocity(s->body, cpvzero);
    cpBodySetAngularVelocity(s->body, 0);
    if (grabbed_ && s->hand) {
        cpBodySetPosition(s->hand, cpBodyGetPosition(s->body));
        cpBodySetAngle(s->hand, cpBodyGetAngle(s->body));
        cpBodySetVelocity(s->hand, cpvzero);
        cpBodySetAngularVelocity(s->hand, 0);
    }
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravity_ = enable;
    cpBodySetVelocityUpdateFunc(state_->body, enable ? cpBodyUpdateVelocity : updateVelocityWithoutGravity);
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (rotation_ == enable) return;
    detachHand();
    rotation_ = enable;
    // An infinite moment would keep the present spin going, since no collision could slow it.
    cpBodySetAngularVelocity(state_->body, 0);
    applyMassState();
    attachHand();
}

float PhysicsBody::getMass() const {
    float m = 0;
    for (float s : state_->masses) m += s;
    return m;
}

void PhysicsBody::setVelocity(const Vec2& v) {
    // Ignored for other bodies, whose velocity follows from their node's motion. A value above
    // kMaxSpeed reads back unchanged until the next step bounds it.
    if (dynamic_) cpBodySetVelocity(state_->body, cp(v));
}

Vec2 PhysicsBody::getVelocity() const {
    cpVect v = cpBodyGetVelocity(state_->body);
    return Vec2(float(v.x), float(v.y));
}

void PhysicsBody::setAngularVelocity(float w) {
    if (dynamic_) cpBodySetAngularVelocity(state_->body, w);
}

float PhysicsBody::getAngularVelocity() const { return float(cpBodyGetAngularVelocity(state_->body)); }

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!dynamic_) return;
    cpBody* body = state_->body;
    if (!cpBodyGetSpace(body)) return;  // mass and centre come with the world
    // Chipmunk takes the impulse in the body's frame too: on a body turned 90 degrees
    // counter-clockwise, (1, 0) pushes along the scene's +y. Local points count from the origin,
    // hence the added centre of gravity.
    cpBodyApplyImpulseAtLocalPoint(body, cp(impulse), cpvadd(cpBodyGetCenterOfGravity(body), cp(offset)));
}

Vec2 PhysicsBody::getPosition() const {
    cpVect p = cpBodyGetPosition(state_->body);
    return Vec2(float(p.x), float(p.y));
}

void PhysicsBody::setCategoryBitmask(uint32_t bits) {
    category_ = bits;
    applyFilter();
}

void PhysicsBody::setCollisionBitmask(uint32_t bits) {
    collision_ = bits;
    applyFilter();
}

void PhysicsBody::applyFilter() {
    // Chipmunk applies the two-way category and collision rule itself; the contact-test mask is
    // read in onBegin and needs no update here.
    for (cpShape* s : state_->shapes) cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, category_, collision_));
}

void PhysicsBody::detach() {
    // Before the node is forgotten, because the world's sync loops use the node of each body they
    // hold without a check.
    leaveWorld();
    node_ = nullptr;
}

void PhysicsBody::enterWorld(PhysicsWorld* world) {
    if (world_ == world) return;
    leaveWorld();
    if (!world || !node_) return;
    world_ = world;
    // Placed before the shapes are added, so that they enter the space's index at the right spot;
    // a static body's shapes are not indexed again each step.
    physics_detail::placeBodyAtNode(this);
    cpSpace* space = world->state_->space;
    cpSpaceAddBody(space, state_->body);
    for (cpShape* s : state_->shapes) cpSpaceAddShape(space, s);
    applyMassState();
    attachHand();
    world->add(this);
}

void PhysicsBody::leaveWorld() {
    if (!world_) return;
    PhysicsWorld* world = world_;
    // Cleared first, so a nested call returns at once; detachHand therefore finds the space
    // through the Chipmunk body, which must still be in it.
    world_ = nullptr;
    world->remove(this);
    detachHand();
    cpSpace* space = world->state_->space;
    for (cpShape* s : state_->shapes) cpSpaceRemoveShape(space, s);
    cpSpaceRemoveBody(space, state_->body);
}

}  // namespace engine
