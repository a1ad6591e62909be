#pragma once
// Chipmunk-side state of the physics wrapper; included only by the backend's sources.
#include <chipmunk/chipmunk.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/types.h"
#include "engine/physics/PhysicsBody.h"

namespace engine {
namespace physics_detail {

struct BodyState {
    cpBody* body = nullptr;
    std::vector<cpShape*> shapes;  // same order as PhysicsBody::getShapes()
    std::vector<float> masses;     // density x area of each shape
    // Where the node stood (scene space, clockwise degrees) when body and node last agreed.
    Vec2 placedAt;
    float placedDegrees = 0;
    bool kinematic = false;  // a non-dynamic body that has moved: kinematic, else static
    // The hand of a grab (never in a space) and its two joints, made on the first grab.
    cpBody* hand = nullptr;
    cpConstraint* pivot = nullptr;
    cpConstraint* gear = nullptr;
    ~BodyState();
};

// A begin found during a step, waiting for the listeners after it.
struct BegunContact {
    RefPtr<PhysicsBody> a, b;
    PhysicsShape* shapeA = nullptr;
    PhysicsShape* shapeB = nullptr;
    cpShape* cpA = nullptr;
    cpShape* cpB = nullptr;
};

enum class Verdict { Pending, Refused };

struct WorldState {
    cpSpace* space = nullptr;
    bool listening = false;  // a contact listener hears this world (checked before each step)
    // Pairs (lower shape address first) whose contact waits for or was refused by the listeners.
    std::map<std::pair<cpShape*, cpShape*>, Verdict> verdicts;
    std::vector<BegunContact> begun;
    ~WorldState();
};

// Puts the body where its node stands and records that placement.
void placeBodyAtNode(PhysicsBody* body);

// Holds a body's speed, and the speed its turn gives its farthest point, to
// PhysicsWorld::kMaxSpeed.
void boundSpeed(cpBody* body);
// Integrates a body's position after bounding its speed.
void updatePositionBounded(cpBody* body, cpFloat dt);

inline std::pair<cpShape*, cpShape*> pairKey(cpShape* a, cpShape* b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

}  // namespace physics_detail
}  // namespace engine
