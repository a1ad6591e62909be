/*
 * Counts references and delays releases through a pool kept in the current EngineContext.
 * autorelease() leaves the count alone: the pool takes over one reference and drops it in clear().
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

#include "engine/base/EngineContext.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() { return &EngineContext::current().state<AutoreleasePool>(); }

void AutoreleasePool::addObject(Ref* obj) { objects_.push_back(obj); }

void AutoreleasePool::clear() {
    std::vector<Ref*> drained;
    // A release can run a destructor that adds to the pool; looping over the swapped-out list
    // keeps the iterators valid. An object added twice is released twice.
    drained.swap(objects_);
    for (Ref* obj : drained) obj->release();
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace engine
