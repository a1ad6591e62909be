#pragma once
#include <memory>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Scene;
class PhysicsBody;
namespace physics_detail {
struct WorldState;
}

// The physics world of a physics scene, owned by the scene. The director advances the world
// of every physics scene on stage with the frame clock, in fixed steps of kStep.
class PhysicsWorld {
public:
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_ALL = 0xffff;
    static constexpr float kStep = 1.0f / 60;
    // The fastest any body moves, in points a second: a quick swipe of a child's finger. At
    // 40 points a step no body passes through a wall thicker than 80 points minus its own
    // half width, which keeps what a wall holds inside it.
    static constexpr float kMaxSpeed = 2400;

    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // May change at any time; takes effect at the next step.
    void setGravity(const Vec2& g);
    const Vec2& getGravity() const { return gravity_; }
    void setDebugDrawMask(int mask) { debugMask_ = mask; }
    int getDebugDrawMask() const { return debugMask_; }
    Scene* getScene() const { return scene_; }

    // Runs as many fixed steps as the time passed allows, keeping the remainder.
    void advance(float seconds);
    // One step of dt: nodes into bodies, simulation, bodies into nodes, then the begin
    // contacts to the listeners.
    void step(float dt);

    const std::vector<PhysicsBody*>& getBodies() const { return bodies_; }

private:
    friend class PhysicsBody;
    void add(PhysicsBody* body);
    void remove(PhysicsBody* body);
    void syncNodesToBodies(float dt);
    void syncBodiesToNodes();
    void deliverContacts();

    Scene* scene_;
    std::unique_ptr<physics_detail::WorldState> state_;
    std::vector<PhysicsBody*> bodies_;  // in the world, not owned
    Vec2 gravity_ = Vec2(0, -98.0f);
    int debugMask_ = DEBUGDRAW_NONE;
    float pending_ = 0;
};

}  // namespace engine
