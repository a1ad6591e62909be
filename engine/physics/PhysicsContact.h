#pragma once
#include <functional>

#include "engine/event/Event.h"
#include "engine/physics/PhysicsBody.h"

namespace engine {

// Two shapes that have just begun to touch, in the order the world reports them.
class PhysicsContact {
public:
    PhysicsContact(PhysicsShape* a, PhysicsShape* b) : a_(a), b_(b) {}
    PhysicsShape* getShapeA() const { return a_; }
    PhysicsShape* getShapeB() const { return b_; }

private:
    PhysicsShape* a_;
    PhysicsShape* b_;
};

// Hears the begin contacts of the physics world of its node's scene (register it with the
// event dispatcher's scene-graph priority). Begins are delivered after the step that found
// them, with both nodes alive and on stage; a begin that any listener answers false is
// refused: the two bodies pass through each other until they have separated. A listener
// may remove nodes, bodies included. Reported are only pairs that collide and pass the
// contact-test rule of PhysicsBody.
class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();
    std::function<bool(PhysicsContact&)> onContactBegin;

private:
    EventListenerPhysicsContact() : EventListener(Type::PHYSICS_CONTACT) {}
};

}  // namespace engine
