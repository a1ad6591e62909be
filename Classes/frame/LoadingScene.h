#pragma once
#include "engine/base/log.h"
#include "engine/base/types.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"

// The empty scene every scene change passes through. It builds Target only once it has
// fully taken the stage (the outgoing scene has already cleared up), then fades into it
// through Self's colour. Target provides createScene(), kName and fallbackScene().
template <class Target, class Self>
class SceneLoader : public engine::Layer {
public:
    static engine::Scene* scene() {
        engine::Scene* s = engine::Scene::create();
        if (Self* loader = create()) s->addChild(loader, 0);
        return s;
    }

    static Self* create() {
        Self* loader = new Self();
        return engine::autoreleasedIf(loader, loader->init());
    }

    void onEnterTransitionDidFinish() override {
        engine::Layer::onEnterTransitionDidFinish();
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* next = Target::createScene();
        if (!next || next->getChildrenCount() == 0) {
            // a scene that failed to build would leave the child on an empty screen
            engine::Scene* fallback = Target::fallbackScene();
            engine::log("LoadingScene: %s could not be built%s", Target::kName,
                        fallback ? ", going back" : "");
            if (fallback) {
                director->replaceScene(fallback);
                return;
            }
            if (!next) return;
        }
        director->replaceScene(engine::TransitionFade::create(1.0f, next, Self::fadeColor()));
    }

protected:
    SceneLoader() = default;
};

// Fades in through black.
template <class Target>
class LoadingScene final : public SceneLoader<Target, LoadingScene<Target>> {
public:
    static engine::Color3B fadeColor() { return engine::Color3B(0, 0, 0); }

private:
    friend class SceneLoader<Target, LoadingScene<Target>>;
    LoadingScene() = default;
};

// Fades in through white (the name notwithstanding).
template <class Target>
class LoadingSceneBlack final : public SceneLoader<Target, LoadingSceneBlack<Target>> {
public:
    static engine::Color3B fadeColor() { return engine::Color3B(255, 255, 255); }

private:
    friend class SceneLoader<Target, LoadingSceneBlack<Target>>;
    LoadingSceneBlack() = default;
};
