#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

class Node;
class PhysicsBody;
class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

// Density, restitution and friction of a body's shapes. Two shapes in contact bounce and
// rub by the products of their restitutions and of their frictions.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
};
inline constexpr PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT{0.1f, 0.5f, 0.5f};

// One shape of a body; lives as long as its body.
class PhysicsShape {
public:
    enum class Type { CIRCLE, BOX, EDGEBOX };
    Type getType() const { return type_; }
    PhysicsBody* getBody() const { return body_; }
    float getArea() const { return area_; }

private:
    friend class PhysicsBody;
    PhysicsShape(PhysicsBody* body, Type type, float area) : body_(body), type_(type), area_(area) {}
    PhysicsBody* body_;
    Type type_;
    float area_;
};

// A rigid body attached to one node (Node::setPhysicsBody), which owns it. The body is in
// its scene's physics world while the node is on stage in a physics scene; it leaves the
// world when the node leaves the stage or dies, so no physics callback reaches a dead node.
//
// Positions are in the scene's space: the body sits at the node's position (its anchor
// point) plus the shapes' offsets. A node moved by hand or by an action takes its body
// along at the next step:
// - a dynamic body jumps there and keeps its velocity;
// - a non-dynamic body is static to the simulation until its node first moves; from then on
//   it follows kinematically with the velocity of the node's motion and pushes the dynamic
//   bodies in its way. A move farther than PhysicsWorld::kMaxSpeed allows in one step is a
//   jump: the body is put there at rest, pushing nothing on the way;
// - a grabbed body (grab()) stays dynamic and is pulled toward its node through a joint of
//   bounded force, so it pushes other bodies but stops at walls; its node then shows where
//   the body is.
// No body moves or turns faster than kMaxSpeed (a turning body: no point of its shapes).
// Node scale does not scale the shapes. Bodies never sleep.
class PhysicsBody : public Ref {
public:
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2());
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2());
    // Four edges of width `border` around a box; not dynamic.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1, const Vec2& offset = Vec2());
    ~PhysicsBody() override;

    Node* getNode() const { return node_; }
    PhysicsWorld* getWorld() const { return world_; }
    const std::vector<std::unique_ptr<PhysicsShape>>& getShapes() const { return shapes_; }

    // Dynamic bodies move under gravity, impulses and collisions; the others stay where their
    // node puts them. May be switched at any time; a body made dynamic keeps the velocity of
    // its last kinematic motion.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    // A non-dynamic body whose node has moved since it joined a world.
    bool isKinematic() const;

    // Held by a hand: the body becomes dynamic and its node's later moves and turns are the
    // hand's. Each step the body is pulled toward the hand by at most `maxForce` (and turned
    // by at most maxForce x its reach), never faster than kMaxSpeed; after the step the node
    // is put where the body is. letGo() ends the hold; the body keeps its velocity.
    void grab(float maxForce);
    void letGo();
    bool isGrabbed() const { return grabbed_; }
    // Puts the body (and a grabbing hand) where its node stands now, at rest: a jump, not a
    // motion, so it pushes nothing on the way.
    void jumpToNode();
    // The farthest a point of the shapes lies from the body's origin.
    float getReach() const { return reach_; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravity_; }
    // Off: collisions never turn the body.
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotation_; }

    // Sum of density x area over the shapes.
    float getMass() const;
    void setVelocity(const Vec2& v);
    Vec2 getVelocity() const;
    void setAngularVelocity(float radiansPerSecond);  // counter-clockwise
    float getAngularVelocity() const;
    // At the body's centre plus `offset` (in the body's own frame).
    void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2());
    Vec2 getPosition() const;  // the body's origin, scene space

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Two bodies collide when (A.category & B.collision) and (B.category & A.collision)
    // are both non-zero; a begin contact is reported when (A.category & B.contactTest) and
    // (B.category & A.contactTest) are. Defaults: category and collision all bits,
    // contact test none.
    void setCategoryBitmask(uint32_t bits);
    uint32_t getCategoryBitmask() const { return category_; }
    void setCollisionBitmask(uint32_t bits);
    uint32_t getCollisionBitmask() const { return collision_; }
    void setContactTestBitmask(uint32_t bits) { contactTest_ = bits; }
    uint32_t getContactTestBitmask() const { return contactTest_; }

    physics_detail::BodyState* state() const { return state_.get(); }

private:
    friend class Node;
    friend class PhysicsWorld;
    PhysicsBody();
    void addShape(PhysicsShape::Type type, float area);
    void attach(Node* node) { node_ = node; }
    void detach();  // the node lets go: leave the world, forget the node
    void enterWorld(PhysicsWorld* world);
    void leaveWorld();
    void applyFilter();
    void applyMassState();
    void attachHand();
    void detachHand();

    std::unique_ptr<physics_detail::BodyState> state_;
    std::vector<std::unique_ptr<PhysicsShape>> shapes_;
    Node* node_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    bool dynamic_ = true;
    bool gravity_ = true;
    bool rotation_ = true;
    bool grabbed_ = false;
    float grabForce_ = 0;
    float reach_ = 1;
    int tag_ = 0;
    uint32_t category_ = 0xFFFFFFFFu;
    uint32_t collision_ = 0xFFFFFFFFu;
    uint32_t contactTest_ = 0;
};

}  // namespace engine
