/*
 * Builds a scene sized to the director's window, with its own physics world when created through
 * createWithPhysics().
 */
#include "engine/node/Scene.h"

#include "engine/director/Director.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

Scene::~Scene() { delete physics_; }

Scene* Scene::create() {
    auto* s = new Scene();
    return autoreleasedIf(s, s->init());
}

Scene* Scene::createWithPhysics() {
    auto* s = new Scene();
    return autoreleasedIf(s, s->initWithPhysics());
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    // Made after init(), so the content size is already set when the world receives the scene.
    physics_ = new PhysicsWorld(this);
    return true;
}

}  // namespace engine
