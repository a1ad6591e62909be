/*
 * Keeps a tree of reference-counted nodes in which a parent holds one reference on each child and
 * the child points back. The child list stays sorted by local z, and visit relies on that to draw
 * the tree in order. Going on and off stage runs through the dispatch functions, which keep
 * running_, call the hooks and pass the step down to the children. Opacity and color are pushed
 * down the tree when they change, while transforms are worked out on request. Actions and timers
 * live in the director's managers under the node's address, paused while the node is off stage.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/renderer/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
// The order in which children were added, counted per run: it breaks ties of z order.
struct ArrivalCount {
    unsigned last = 0;
};

unsigned nextArrival() { return ++EngineContext::current().state<ArrivalCount>().last; }

// Nodes made in this run, counted: each node's serial.
struct SerialCount {
    uint64_t last = 0;
};

uint64_t nextSerial() { return ++EngineContext::current().state<SerialCount>().last; }
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// Runs fn on a snapshot of the children that are still ours when their turn comes;
// each stays alive for its call even if an earlier call removed it.
template <typename F>
static void forEachChild(Node* self, const std::vector<Node*>& children, F fn) {
    // The copy lets fn add or remove children without upsetting the loop; a child added meanwhile
    // is not visited. Self is compared by address and not kept alive here, so a caller whose hooks
    // may drop the last reference to it retains it first.
    std::vector<Node*> kids = children;
    for (Node* c : kids) c->retain();
    for (Node* c : kids)
        if (c->getParent() == self) fn(c);
    for (Node* c : kids) c->release();
}

Node::Node() : serial_(nextSerial()) {}

Node* Node::create() {
    Node* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::~Node() {
    // The managers know this node by its address, and the update timer captures a bare this, so
    // both must forget it before the memory goes. With no director left there is nothing to tell.
    Director* d = Director::getInstanceIfExists();
    if (d) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    if (physicsBody_) {
        physicsBody_->detach();
        physicsBody_->release();
    }
    // A child that someone else retains lives on as a root, so its link back to this node has to
    // be cleared. No exit hooks are called here.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    if (body) {
        body->retain();
        // A body belongs to one node at a time. The old owner releases its reference in this call,
        // and that could be the last one, hence the retain just before.
        if (Node* owner = body->getNode()) owner->setPhysicsBody(nullptr);
    }
    if (physicsBody_) {
        physicsBody_->detach();
        physicsBody_->release();
    }
    physicsBody_ = body;
    if (body) {
        body->attach(this);
        // Off stage the body waits; dispatchEnter puts it into the world later.
        if (running_) bodyEnterWorld();
    }
}

void Node::bodyEnterWorld() {
    Scene* scene = getScene();
    if (PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr) physicsBody_->enterWorld(world);
}

// Keeps the z order the child was given before it had a parent.
void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    // A child that already has a parent is refused without a message; it has to leave the old one
    // first.
    if (!child || child->parent_ || child == this) return;
    // The child is in the list and has its parent before any enter hook runs, so the hooks can
    // look around in the tree.
    insertChild(child, z);
    if (running_) {
        child->dispatchEnter();
        child->dispatchEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->localZ_ = z;
    child->arrival_ = nextArrival();
    child->setParent(this);
    // upper_bound finds the place behind the last sibling of equal z: with z values 0, 0, 5 a new
    // child of z 0 goes to index 2 and is drawn after the older two.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->localZ_; });
    children_.insert(pos, child);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The hooks run while the child still has its parent and its place in the list.
    if (child->running_) {
        child->dispatchExitTransitionDidStart();
        child->dispatchExit();
    }
    // Without cleanup the actions and timers stay with the child, paused, and go on when it enters
    // a stage again.
    if (cleanup) child->cleanup();
    // the exit hooks may have changed the list
    auto it = std::find(children_.begin(), children_.end(), child);
    // A hook that removed the child itself has already given back the parent's reference; a second
    // release would be one too many.
    if (it == children_.end()) return;
    children_.erase(it);
    child->setParent(nullptr);
    // Comes last because it may destroy the child.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->parent_ == this) detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Keep every child alive until all have left, so hooks can look at their siblings.
    forEachChild(this, children_, [this, cleanup](Node* c) { removeChild(c, cleanup); });
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Climbs to the root on each call; null when the root is not a Scene, as in a tree not yet put on
// one.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    child->localZ_ = z;
    // The child counts as newly arrived even when z stays the same: with A and B both at 0,
    // reorderChild(A, 0) leaves B, A. No enter or exit hooks run.
    child->arrival_ = nextArrival();
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->localZ_; });
    children_.insert(pos, child);
}

void Node::setLocalZOrder(int z) {
    // Goes through the parent when there is one, since writing localZ_ alone would leave its list
    // unsorted.
    if (parent_) parent_->reorderChild(this, z);
    else localZ_ = z;
}

uint8_t Node::parentOpacity() const {
    return (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
}

Color3B Node::parentColor() const {
    return (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE;
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    updateDisplayedOpacity(parentOpacity());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Integer division rounds down: own 128 under a parent's 128 gives 16384 / 255 = 64. The
    // node's own opacity_ stays as set, so the result can be worked out afresh whenever the parent
    // changes.
    displayedOpacity_ = uint8_t(opacity_ * parentOpacity / 255);
    // Without cascading the children get 255, the neutral factor, and show just their own opacity.
    uint8_t pass = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* c : children_) c->updateDisplayedOpacity(pass);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    updateDisplayedColor(parentColor());
}

// Works like the opacity, channel by channel, with white as the neutral factor.
void Node::updateDisplayedColor(const Color3B& p) {
    displayedColor_ = Color3B(uint8_t(color_.r * p.r / 255), uint8_t(color_.g * p.g / 255),
                              uint8_t(color_.b * p.b / 255));
    Color3B pass = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    for (Node* c : children_) c->updateDisplayedColor(pass);
}

AffineTransform Node::getNodeToParentTransform() const {
    // parent = T(position) * R * S * T(-anchorInPoints). A node placed by its corner has
    // its anchor at position + anchorInPoints: it still scales and rotates about the anchor.
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        // Angles grow counterclockwise in a space with y up, hence the minus: at 90 degrees sn is
        // -1 and the local x axis points down.
        const float rad = -rotation_ * kPi / 180.0f;  // clockwise degrees
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    const Vec2 ap = getAnchorPointInPoints();
    const Vec2 at = ignoreAnchor_ ? position_ + ap : position_;
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Chosen so that the anchor lands on at: with the anchor at 50, position 100 and scale 2, tx
    // is 100 - 2 * 50 = 0, and the anchor maps to 2 * 50 + 0 = 100.
    t.tx = at.x - (t.a * ap.x + t.c * ap.y);
    t.ty = at.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The order matters: each step puts the next ancestor's transform after those already
    // gathered, up to and including the root.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
// Measures from the anchor instead of the node's origin: (60, 50) in a node with its anchor at
// (50, 50) becomes (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* t) const { return convertToNodeSpace(t->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* t) const { return convertToNodeSpaceAR(t->getLocation()); }

bool Node::isVisibleOnStage() const {
    if (!running_) return false;
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// Asks the ancestors and not the node itself.
bool Node::isShownAt(const Vec2& worldPoint) const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (!p->showsChildrenAt(worldPoint)) return false;
    return true;
}

// In the parent's space, from the node's own content size; children that stick out do not count.
Rect Node::getBoundingBox() const {
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToParentTransform());
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild(this, children_, [](Node* c) { c->cleanup(); });
}

void Node::dispatchEnter() {
    if (running_) return;
    // A hook may remove this node and drop the last outside reference; the pair of retain and
    // release keeps it alive to the end of the function. The other dispatch functions do the same.
    retain();
    // Set before onEnter, so children added by the hook enter at once through addChild; the loop
    // below meets them again and their running_ test turns the second call away.
    running_ = true;
    resume();
    if (physicsBody_) bodyEnterWorld();
    onEnter();
    forEachChild(this, children_, [this](Node* c) {
        // A child's hook may take this node off stage; the children still to come must not enter
        // then.
        if (running_) c->dispatchEnter();
    });
    release();
}

void Node::dispatchEnterTransitionDidFinish() {
    if (!running_) return;
    retain();
    onEnterTransitionDidFinish();
    forEachChild(this, children_, [](Node* c) {
        if (c->running_) c->dispatchEnterTransitionDidFinish();
    });
    release();
}

void Node::dispatchExitTransitionDidStart() {
    if (!running_) return;
    retain();
    onExitTransitionDidStart();
    forEachChild(this, children_, [](Node* c) {
        if (c->running_) c->dispatchExitTransitionDidStart();
    });
    release();
}

void Node::dispatchExit() {
    if (!running_) return;
    retain();
    onExit();
    forEachChild(this, children_, [](Node* c) {
        if (c->running_) c->dispatchExit();
    });
    // Falls after the children have left, so a child added in onExit still enters and then leaves
    // with the others in the loop above.
    running_ = false;
    if (physicsBody_) physicsBody_->leaveWorld();
    pause();
    release();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument starts the action paused when the node is off stage; resume in
    // dispatchEnter sets it going.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* a) { Director::getInstance()->getActionManager()->removeAction(a); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return Director::getInstance()->getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, 0, !running_);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    schedule(fn, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(fn, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // Zero repeats means a single call, made after the delay.
    schedule(fn, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    if (globalZ_ != 0 && !renderer->isDrawingDeferred()) {
        // parentTransform is captured by value because the caller's reference is gone when the
        // renderer runs this. The second visit gets past the test once isDrawingDeferred() is
        // true, and so do descendants with a global z of their own, which are then drawn in place.
        // The node is captured as a bare pointer and must live until that call.
        renderer->deferVisit(globalZ_, [this, renderer, parentTransform]() { visit(renderer, parentTransform); });
        return;
    }
    AffineTransform t = getNodeToParentTransform().concat(parentTransform);
    size_t i = 0;
    // Children below zero go behind the node's own drawing: with z values -1, 0, 2 the order is
    // the first child, the node, then the other two.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, t);
    draw(renderer, t);
    // The count is read once, so nothing drawn in this loop may shorten the child list.
    for (const size_t n = children_.size(); i < n; ++i) {
        // The test keeps the look ahead inside the list: with six children and none below zero it
        // holds for i = 0 and 1. The prefetch is a hint that covers 256 bytes of a node and does
        // not change the result.
        if (i + 4 < n) {
            // a field of siblings goes faster with the next ones on their way
            const char* next = reinterpret_cast<const char*>(children_[i + 4]);
            for (int line = 0; line < 4; ++line) __builtin_prefetch(next + line * 64);
        }
        children_[i]->visit(renderer, t);
    }
}

}  // namespace engine
