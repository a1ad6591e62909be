#pragma once
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"

// The game's application: view set-up, first-run settings, language and the first scene.
class GameApp : public engine::Application {
public:
    GameApp();
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // What the program hands the platform at start-up: the native entry that creates the
    // application, and the activity methods the game calls.
    static engine::GameEntry entry();
};
