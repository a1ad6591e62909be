/*
 * Makes contact listeners, each handed back already autoreleased, with no callback set.
 */
#include "engine/physics/PhysicsContact.h"

namespace engine {

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* l = new EventListenerPhysicsContact();
    l->autorelease();
    return l;
}

}  // namespace engine
