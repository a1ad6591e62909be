/*
 * Builds rigid bodies from Chipmunk shapes and moves them in and out of a world's space. The
 * factories keep the Chipmunk shapes, their masses and the wrapper shapes in the same order, then
 * let applyMassState make the body dynamic or kinematic. Mass reaches the Chipmunk body only once
 * its shapes are in a space, so enterWorld applies it again and applyImpulse does nothing before
 * that. A body leaves its world before it is detached, moved to another world or destroyed.
 */
#include <cmath>

#include "engine/node/Node.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/chipmunk/ChipmunkState.h"

namespace engine {
namespace physics_detail {

BodyState::~BodyState() {
    for (cpShape* s : shapes) cpShapeFree(s);
    if (body) cpBodyFree(body);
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

PhysicsBody::PhysicsBody() : state_(new BodyState()) { state_->body = cpBodyNew(0, 0); }

PhysicsBody::~PhysicsBody() { leaveWorld(); }

// Expects the Chipmunk shape to be pushed already, since it links the last one to the new wrapper.
// The world's callbacks find the body through that link.
void PhysicsBody::addShape(PhysicsShape::Type type, float area) {
    shapes_.emplace_back(new PhysicsShape(this, type, area));
    cpShapeSetUserData(state_->shapes.back(), shapes_.back().get());
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    auto* b = new PhysicsBody();
    BodyState* s = b->state_.get();
    s->shapes.push_back(cpCircleShapeNew(s->body, radius, cp(offset)));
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
    // The offset goes into the bounds: a 40 by 20 box at offset (5, 0) spans x from -15 to 25 and
    // y from -10 to 10.
    s->shapes.push_back(cpBoxShapeNew2(s->body, cpBBNew(offset.x - hw, offset.y - hh, offset.x + hw, offset.y + hh), 0));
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
    const Vec2 corners[4] = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh),
                             offset + Vec2(-hw, hh)};
    // The modulo closes the loop: edge 3 runs from corner 3 back to corner 0. Half of each border
    // lies outside the given size.
    for (int i = 0; i < 4; ++i) {
        cpVect p = cp(corners[i]), q = cp(corners[(i + 1) % 4]);
        s->shapes.push_back(cpSegmentShapeNew(s->body, p, q, r));
        float area = float(cpAreaForSegment(p, q, r));
        b->addShape(PhysicsShape::Type::EDGEBOX, area);
        s->masses.push_back(material.density * area);
        setMaterial(s->shapes.back(), material);
    }
    // Set before applyMassState so the body becomes kinematic; the masses stay stored for a later
    // setDynamic.
    b->dynamic_ = false;
    b->applyMassState();
    b->autorelease();
    return b;
}

void PhysicsBody::applyMassState() {
    cpBody* body = state_->body;
    if (!dynamic_) {
        cpBodySetType(body, CP_BODY_TYPE_KINEMATIC);
        return;
    }
    // a massless dynamic body would not move sensibly: give it unit mass
    float total = getMass();
    for (size_t i = 0; i < state_->shapes.size(); ++i) {
        // With no total mass the shapes share 1 evenly: four massless edges get 0.25 each.
        float m = total > 0 ? state_->masses[i] : 1.0f / float(state_->shapes.size());
        cpShapeSetMass(state_->shapes[i], m);
    }
    cpBodySetType(body, CP_BODY_TYPE_DYNAMIC);
    // Chipmunk recomputes the moment whenever it sums the shapes' masses, so the infinite one has
    // to be set last. Outside a space it is left out, and enterWorld calls back here to set it.
    if (!rotation_ && cpBodyGetSpace(body)) cpBodySetMoment(body, INFINITY);
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic_ == dynamic) return;
    dynamic_ = dynamic;
    applyMassState();
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravity_ = enable;
    cpBodySetVelocityUpdateFunc(state_->body, enable ? cpBodyUpdateVelocity : updateVelocityWithoutGravity);
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (rotation_ == enable) return;
    rotation_ = enable;
    // An infinite moment stops changes in spin, not spin already there, so that is cleared first.
    cpBodySetAngularVelocity(state_->body, 0);
    applyMassState();
}

float PhysicsBody::getMass() const {
    float m = 0;
    for (float s : state_->masses) m += s;
    return m;
}

void PhysicsBody::setVelocity(const Vec2& v) {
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
    // Chipmunk measures local points from the body's origin, so the centre of gravity is added.
    // The impulse turns with the body too: after a quarter turn counter-clockwise, (10, 0) pushes
    // along (0, 10).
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
    // Chipmunk filters by shape, so each one gets the body's bits. contactTest_ is not part of the
    // filter; onBegin checks it.
    for (cpShape* s : state_->shapes) cpShapeSetFilter(s, cpShapeFilterNew(CP_NO_GROUP, category_, collision_));
}

void PhysicsBody::detach() {
    // The world's sync loops use the node unchecked, so the body must be out before it is cleared.
    leaveWorld();
    node_ = nullptr;
}

void PhysicsBody::enterWorld(PhysicsWorld* world) {
    if (world_ == world) return;
    leaveWorld();
    if (!world || !node_) return;
    world_ = world;
    // Placed before the shapes are added, so they enter the space's index where the node stands.
    physics_detail::placeBodyAtNode(this);
    cpSpace* space = world->state_->space;
    cpSpaceAddBody(space, state_->body);
    for (cpShape* s : state_->shapes) cpSpaceAddShape(space, s);
    applyMassState();
    world->add(this);
}

void PhysicsBody::leaveWorld() {
    if (!world_) return;
    PhysicsWorld* world = world_;
    world_ = nullptr;
    world->remove(this);
    cpSpace* space = world->state_->space;
    for (cpShape* s : state_->shapes) cpSpaceRemoveShape(space, s);
    cpSpaceRemoveBody(space, state_->body);
}

}  // namespace engine
