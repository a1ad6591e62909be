#pragma once
#include <functional>
#include <string>

#include "engine/base/types.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class GLView;
class TextureCache;
class Renderer;

class Director {
public:
    enum class Projection { _2D, _3D };
    static Director* getInstance();
    static Director* getInstanceIfExists();
    // Drops every scene and object of the engine (tests start afresh).
    static void reset();
    // Takes d's scenes off the stage, empties the caches and deletes d (the context's tear-down).
    static void destroy(Director* d);

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    void setProjection(Projection p) { projection_ = p; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void runWithScene(Scene* scene);
    // Takes effect at the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }
    bool isSendCleanupToScene() const { return true; }

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // One frame: queued input, then (when animating) actions, timers, scene change, drawing,
    // and the autorelease pool.
    void mainLoop(float dt);
    unsigned getTotalFrames() const { return frames_; }
    double getGameTime() const { return gameTime_; }  // seconds of frames stepped

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_; }
    TextureCache* getTextureCache() const;

    // Called whenever a new scene takes the stage (not for transitions).
    using SceneObserver = std::function<void(Scene*)>;
    void setSceneObserver(SceneObserver obs) { sceneObserver_ = std::move(obs); }
    void notifySceneEntered(Scene* s) {
        if (sceneObserver_) sceneObserver_(s);
    }
    // Called at the start of every frame, before input (the harness feeds input here).
    using FrameHook = std::function<void()>;
    void setInputHook(FrameHook hook) { inputHook_ = std::move(hook); }
    // Draw the frame at all (off: nothing is visited, for speed in tests).
    void setRenderingEnabled(bool on) { rendering_ = on; }
    void drawScene();

private:
    Director();
    ~Director();
    void setNextScene();
    void stepPhysics(float dt);
    void dropPendingScene();

    GLView* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* dispatcher_ = nullptr;
    Projection projection_ = Projection::_2D;
    bool displayStats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    bool paused_ = false;
    bool rendering_ = true;
    double interval_ = 1.0 / 60;
    unsigned frames_ = 0;
    double gameTime_ = 0;
    SceneObserver sceneObserver_;
    FrameHook inputHook_;
};

}  // namespace engine
