/*
 * Runs a change of scene as a scene of its own, which retains the outgoing and incoming scenes and
 * draws one of them under its own children. Entering it starts the exit of the old scene and
 * enters the new one; finish then queues the new scene with the director, whose swap leads to
 * onExit and completes both sides. TransitionFade hides the switch behind a coloured veil.
 */
#include "engine/director/Transition.h"

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"

namespace engine {

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    duration_ = t;
    in_ = scene;
    in_->retain();
    // The outgoing scene is the one running when the transition is made, not when it is entered.
    // With none running, an empty scene takes its place.
    out_ = Director::getInstance()->getRunningScene();
    if (!out_) {
        out_ = Scene::create();
        out_->init();
    }
    out_->retain();
    // A transition from a scene to itself is refused; the destructor gives back both references.
    return in_ != out_;
}

void TransitionScene::onEnter() {
    // a transition cut short by this one must not finish later and take the stage back
    if (dynamic_cast<TransitionScene*>(out_)) out_->cleanup();
    out_->dispatchExitTransitionDidStart();
    in_->dispatchEnter();
    Director::getInstance()->notifySceneEntered(in_);
}

void TransitionScene::onExit() {
    out_->dispatchExit();
    // A normal finish: the incoming scene stays on stage and only needs to hear that the
    // transition is over.
    if (successor_ == in_) {
        in_->dispatchEnterTransitionDidFinish();
        return;
    }
    // replaced (or torn down) before it finished: the incoming scene never takes the stage
    in_->dispatchExitTransitionDidStart();
    in_->dispatchExit();
    in_->cleanup();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The director skipped this cleanup when the transition came in. The incoming scene is left
    // alone because it may go on running.
    out_->cleanup();
}

void TransitionScene::finish() {
    in_->setVisible(true);
    Director::getInstance()->replaceScene(in_);
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (showIn_) in_->visit(renderer, parentTransform);
    else out_->visit(renderer, parentTransform);
    Scene::visit(renderer, parentTransform);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* made = new TransitionFade();
    TransitionFade* t = autoreleasedIf(made, made->initWithDuration(duration, scene));
    // Set after init but before onEnter, which builds the veil from it.
    if (t) t->color_ = color;
    return t;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    veil_ = LayerColor::create(Color4B(color_.r, color_.g, color_.b, 0));
    addChild(veil_, 1000);
    float half = duration_ / 2;
    // With a duration of 1, the veil is opaque at 0.5, showIn_ flips behind it, and finish runs at
    // 1 when it is clear again.
    veil_->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this]() { showIn_ = true; }),
                                      FadeOut::create(half), CallFunc::create([this]() { finish(); })));
}

uint8_t TransitionFade::getVeilOpacity() const { return veil_ ? veil_->getOpacity() : 0; }

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    TransitionScene::visit(renderer, parentTransform);
}

}  // namespace engine
