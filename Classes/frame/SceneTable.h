#pragma once
#include <vector>

namespace engine {
class Scene;
}

// Every scene the loader can build, by its class name, so that a scene names where it
// goes without including it.
class SceneTable {
public:
    struct Entry {
        const char* name;
        engine::Scene* (*create)();        // the scene itself (createScene)
        engine::Scene* (*throughBlack)();  // its loader, fading in through black
        engine::Scene* (*throughWhite)();  // its loader, fading in through white
    };

    // Defined by the game's composition root (app/), the one place that knows every scene.
    static const std::vector<Entry>& entries();
    // The entry named name, or null.
    static const Entry* find(const char* name);
    // A new loader scene for name; null (logged) when no scene has that name.
    static engine::Scene* loader(const char* name, bool throughWhite = false);
    // Replaces the running scene with loader(name), without a transition.
    static void goTo(const char* name);
};
