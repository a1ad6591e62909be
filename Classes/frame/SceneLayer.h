#pragma once
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/TextureCache.h"
#include "engine/ui/Menu.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "frame/MenuButton.h"
#include "frame/SceneTable.h"

// What a scene does with released keys.
enum class SceneKeys {
    None,       // no keyboard listener
    ToOwner,    // Back: click, then back to the owning scene
    ClickOnly,  // every key: click, nothing else
    Own,        // the scene's own onKeyReleased
};

// What a scene's init does about the background music.
enum class SceneMusic {
    None,    // leaves it alone
    Common,  // starts "snd/bgm/bgm_1.mp3" when nothing plays
    Own,     // the scene's startOwnMusic()
};

// The skeleton every scene layer shares. T is the scene class; it redeclares the variant
// constants below that differ for it, and the names of its Owner (the back button's and
// Back key's target) and Fallback (where to go when T cannot be built), null for none.
template <class T>
class SceneLayer : public engine::Layer {
public:
    static constexpr const char* kOwner = nullptr;
    static constexpr const char* kFallback = nullptr;  // null: the owner
    static constexpr bool kBackButton = true;
    static constexpr bool kBackButtonFirst = false;  // back button before createBG
    static constexpr int kBackButtonZ = 10;
    static constexpr SceneKeys kKeys = SceneKeys::ToOwner;
    static constexpr bool kMultiTouch = false;
    static constexpr SceneMusic kMusic = SceneMusic::Common;
    static constexpr float kMusicVolume = 0.2f;
    static constexpr bool kHideKidoz = false;
    static constexpr bool kPurgeTextures = true;
    static constexpr bool kPurgeSpriteFrames = false;
    static constexpr bool kLogDestructor = true;
    static constexpr bool kPhysics = false;
    static constexpr float kGravityX = 0, kGravityY = 0;

    static engine::Scene* createScene() {
        engine::Scene* scene;
        if constexpr (T::kPhysics) {
            scene = engine::Scene::createWithPhysics();
            scene->getPhysicsWorld()->setDebugDrawMask(engine::PhysicsWorld::DEBUGDRAW_NONE);
            scene->getPhysicsWorld()->setGravity(engine::Vec2(T::kGravityX, T::kGravityY));
        } else {
            scene = engine::Scene::create();
        }
        if (T* layer = create()) scene->addChild(layer, 0);
        return scene;
    }

    static T* create() {
        T* layer = new T();
        return engine::autoreleasedIf(layer, layer->init());
    }

    // The loader's way out when T cannot be built: the loader of the fallback, or null.
    static engine::Scene* fallbackScene() {
        const char* f = T::kFallback ? T::kFallback : T::kOwner;
        return f ? SceneTable::loader(f) : nullptr;
    }

    bool init() override {
        if (!engine::Layer::init()) return false;
        beforeMusic();
        if constexpr (T::kMusic == SceneMusic::Common) {
            auto* audio = engine::SimpleAudioEngine::getInstance();
            if (!audio->isBackgroundMusicPlaying()) {
                audio->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
                audio->setBackgroundMusicVolume(T::kMusicVolume);
            }
        } else if constexpr (T::kMusic == SceneMusic::Own) {
            startOwnMusic();
        }
        afterMusic();
        size = engine::Director::getInstance()->getVisibleSize();
        instance_ = this;
        if (T::kBackButtonFirst) addBackButton();
        createBG();
        if (!T::kBackButtonFirst) addBackButton();
        return setup();
    }

    void onEnter() override {
        engine::Layer::onEnter();
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        if (T::kMultiTouch) {
            auto* touches = engine::EventListenerTouchAllAtOnce::create();
            touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
            touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
            touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
            touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
                onTouchesCancelled(t, e);
            };
            dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
        }
        if (T::kKeys != SceneKeys::None) {
            auto* keys = engine::EventListenerKeyboard::create();
            keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode k, engine::Event* e) { onKeyReleased(k, e); };
            dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
        }
    }

    // The exit step; the base layer's exit handling is deliberately not called.
    void onExit() override {
        if (T::kHideKidoz) Management::sharedManagement()->hideKidoz();
        instance_ = nullptr;
        releaseRetained();
        unscheduleAllCallbacks();
        removeAllChildrenWithCleanup(true);
        afterChildrenRemoved();
        // frames first, so the textures only they held go in the same purge
        if (T::kPurgeSpriteFrames) engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        if (T::kPurgeTextures) engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    }

    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* /*event*/) override {
        if (T::kKeys == SceneKeys::ToOwner && key == engine::EventKeyboard::KeyCode::KEY_BACK) leaveToOwner();
        else if (T::kKeys == SceneKeys::ClickOnly) playClick();
    }

    // The back button.
    virtual void callbackClose(engine::Ref* /*sender*/) { leaveToOwner(); }

    // The visible size, taken in init.
    engine::Size size;

protected:
    SceneLayer() = default;
    ~SceneLayer() override {
        if (instance_ == this) instance_ = nullptr;
        if (T::kLogDestructor) engine::log("%s::~%s()", T::kName, T::kName);
    }

    // The live layer while it is on stage, else null.
    static T* liveInstance() { return static_cast<T*>(instance_); }

    // The scene's own hooks; all optional but createBG.
    virtual void createBG() = 0;
    virtual void beforeMusic() {}
    virtual void startOwnMusic() {}
    virtual void afterMusic() {}
    virtual bool setup() { return true; }
    virtual void releaseRetained() {}
    virtual void afterChildrenRemoved() {}

    static void playClick() { engine::SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3"); }

    // Replaces the running scene with the loader of the scene named name, without a transition.
    static void goTo(const char* name) { SceneTable::goTo(name); }

    // Runs step on this layer after delay seconds (a delay, then a call, on the layer's actions).
    void after(float delay, void (T::*step)()) {
        runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                           engine::CallFunc::create(static_cast<T*>(this), step)));
    }

    // Click, then hand over to the owning scene through its loader.
    void leaveToOwner() {
        if (T::kOwner) {
            playClick();
            goTo(T::kOwner);
        }
    }

    // One image item (the picture for both states) bound to handler, in a menu of its own
    // placed at pos on parent with local z. Returns the menu.
    engine::Menu* addMenuButton(engine::Node* parent, const char* picture, const engine::Vec2& pos, int z,
                                void (T::*handler)(engine::Ref*)) {
        T* self = static_cast<T*>(this);
        auto* item = addImageButton(parent, picture, pos, z, [self, handler](engine::Ref* s) { (self->*handler)(s); });
        return static_cast<engine::Menu*>(item->getParent());
    }

    // A full-screen placeholder picture (centred) for scenes whose content comes later.
    void addBackground(const char* picture) {
        if (engine::Sprite* bg = engine::Sprite::create(picture)) {
            bg->setPosition(size.width / 2, size.height / 2);
            addChild(bg, 0);
        }
    }

private:
    void addBackButton() {
        if (T::kBackButton)
            addMenuButton(this, "img/btn/bt_back.png", engine::Vec2(50, size.height - 50), T::kBackButtonZ,
                          &T::callbackClose);
    }

    static inline SceneLayer* instance_ = nullptr;
};
