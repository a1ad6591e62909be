#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/EngineContext.h"
#include "engine/base/Ref.h"
#include "engine/director/GLView.h"
#include "engine/director/Transition.h"
#include "engine/event/Event.h"
#include "engine/node/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/renderer/Renderer.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/TextureCache.h"

namespace engine {

namespace {
// The context's director; destroyed with the context, before the caches and the pool it
// drains (they are made first, so they go after it).
struct DirectorSlot {
    Director* director = nullptr;
    ~DirectorSlot() { Director::destroy(director); }
};
}  // namespace

Director* Director::getInstance() {
    EngineContext& ctx = EngineContext::current();
    if (DirectorSlot* s = ctx.find<DirectorSlot>(); s && s->director) return s->director;
    AutoreleasePool::getInstance();
    TextureCache::getInstance();
    SpriteFrameCache::getInstance();
    DirectorSlot& slot = ctx.state<DirectorSlot>();
    // After reset the slot still exists with a null director, so a new one is made in it.
    if (!slot.director) slot.director = new Director();
    return slot.director;
}

Director* Director::getInstanceIfExists() {
    DirectorSlot* s = EngineContext::current().find<DirectorSlot>();
    return s ? s->director : nullptr;
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()), dispatcher_(new EventDispatcher()) {}

Director::~Director() {
    delete dispatcher_;
    delete actionManager_;
    delete scheduler_;
}

void Director::reset() {
    DirectorSlot* s = EngineContext::current().find<DirectorSlot>();
    if (!s || !s->director) return;
    destroy(s->director);  // still the director while its scenes leave the stage
    // Keeps ~DirectorSlot from destroying the same director twice and lets the next getInstance
    // build a new one.
    s->director = nullptr;
}

// Needs the director still reachable through getInstance, since scene exit code may ask for it.
// The pool is cleared again after the scenes and after the caches and view, so that anything
// autoreleased in those steps goes before the director does.
void Director::destroy(Director* d) {
    if (!d) return;
    AutoreleasePool::getInstance()->clear();
    d->dropPendingScene();
    if (d->running_) {
        Scene* s = d->running_;
        s->dispatchExitTransitionDidStart();
        s->dispatchExit();
        s->cleanup();
        // Cleared before the release, so getRunningScene no longer returns a scene that may be in
        // its destructor.
        d->running_ = nullptr;
        s->release();
    }
    AutoreleasePool::getInstance()->clear();
    d->dispatcher_->removeAllEventListeners();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    if (d->view_) { d->view_->release(); d->view_ = nullptr; }
    d->actionManager_->removeAllActions();
    AutoreleasePool::getInstance()->clear();
    delete d;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(1024, 768); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(1024, 768); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

// Starts the first scene only and does nothing once one is running. The scene is queued, not
// entered, until mainLoop picks it up.
void Director::runWithScene(Scene* scene) {
    if (running_ || !scene) return;
    replaceScene(scene);
}

void Director::dropPendingScene() {
    if (!next_) return;
    Scene* pending = next_;
    // Emptied before the cleanup, so code run by it finds no pending scene.
    next_ = nullptr;
    // it never took the stage: stop its actions (they hold their targets); a pending
    // transition's outgoing scene is the running one, so only its incoming scene is cleaned
    if (auto* t = dynamic_cast<TransitionScene*>(pending)) t->getInScene()->cleanup();
    else pending->cleanup();
    pending->release();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == next_) return;
    // Retained before the old pending scene is dropped, because that one may be a transition
    // holding the last reference to this scene.
    scene->retain();
    dropPendingScene();
    next_ = scene;
}

void Director::setNextScene() {
    Scene* incoming = next_;
    next_ = nullptr;
    auto* outgoingTransition = dynamic_cast<TransitionScene*>(running_);
    bool newIsTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
    // the scene a finished transition hands over to has been on stage since it began
    bool alreadyEntered = outgoingTransition && outgoingTransition->getInScene() == incoming;
    if (running_ == incoming) {
        incoming->release();
        return;
    }
    if (!newIsTransition && running_) {
        if (outgoingTransition) outgoingTransition->setSuccessor(incoming);
        running_->dispatchExitTransitionDidStart();
        running_->dispatchExit();
        running_->cleanup();
    }
    if (running_) {
        Scene* old = running_;
        running_ = nullptr;
        old->release();
    }
    running_ = incoming;
    if (!alreadyEntered) {
        // a scene (not a transition) taking the stage: what it builds from here on is laid out
        // for the surface as it is now; the scene before kept the layout it was built with
        if (!newIsTransition && view_) view_->applyFrameLayout();
        running_->dispatchEnter();
        if (!newIsTransition) notifySceneEntered(running_);
        running_->dispatchEnterTransitionDidFinish();
    }
}

void Director::mainLoop(float dt) {
    if (inputHook_) inputHook_();
    // Game time also grows while paused, stopped or ended, whereas frames_ counts animating frames
    // only, paused ones included.
    gameTime_ += dt;
    if (ended_) return;
    if (animating_) {
        ++frames_;
        if (!paused_) {
            actionManager_->update(dt);
            scheduler_->update(dt);
            stepPhysics(dt);
        }
        // Outside the pause check, so a queued scene still takes the stage while paused; with the
        // animation stopped it waits.
        if (next_) setNextScene();
        drawScene();
    }
    AutoreleasePool::getInstance()->clear();
}

// The worlds of the physics scenes on stage: the running one, or both sides of a transition.
void Director::stepPhysics(float dt) {
    Scene* scenes[3] = {running_, nullptr, nullptr};
    if (auto* t = dynamic_cast<TransitionScene*>(running_)) {
        scenes[1] = t->getInScene();
        scenes[2] = t->getOutScene();
    }
    for (Scene* s : scenes) {
        if (!s || !s->isRunning() || !s->getPhysicsWorld()) continue;
        // Held during the step, so the scene cannot be deleted while its world advances.
        s->retain();
        s->getPhysicsWorld()->advance(dt);
        s->release();
    }
}

void Director::drawScene() {
    if (!rendering_) return;
    Renderer* r = Renderer::getInstance();
    // The frame size is in pixels, while the rectangle passed to beginFrame is the visible area in
    // design units.
    Size frame = view_ ? view_->getFrameSize() : Size(1024, 768);
    Size vis = getVisibleSize();
    Vec2 org = getVisibleOrigin();
    r->beginFrame(int(frame.width), int(frame.height), Rect(org.x, org.y, vis.width, vis.height));
    if (running_) running_->visit(r, AffineTransform::IDENTITY);
    r->drawDeferred();
    r->endFrame();
}

}  // namespace engine
