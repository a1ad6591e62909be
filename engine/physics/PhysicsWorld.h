#pragma once
#include "engine/base/types.h"

namespace engine {

class Scene;

// The physics world of a physics scene.
class PhysicsWorld {
public:
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_ALL = 0xffff;
    explicit PhysicsWorld(Scene* scene) : scene_(scene) {}
    virtual ~PhysicsWorld() = default;
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setDebugDrawMask(int mask) { debugMask_ = mask; }
    int getDebugDrawMask() const { return debugMask_; }
    virtual void step(float /*dt*/) {}
    Scene* getScene() const { return scene_; }

private:
    Scene* scene_ = nullptr;
    Vec2 gravity_ = Vec2(0, -98.0f);
    int debugMask_ = DEBUGDRAW_NONE;
};

}  // namespace engine
