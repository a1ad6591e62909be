#include "minigames/minigame5/minigame_5_main.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/ActorSprite.h"

// The catch voices, the two walking voices and the click.
template <class F>
void minigame_5_main::forEachEffect(F fn) {
    int lang = ActorSprite::languageIndex();
    char path[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "snd/suchef/suchef_pot_%d_%d.mp3", i, lang);
        fn(path);
    }
    std::snprintf(path, sizeof path, "snd/suchef/suchef_left_%d.mp3", lang);
    fn(path);
    std::snprintf(path, sizeof path, "snd/suchef/suchef_right_%d.mp3", lang);
    fn(path);
    fn("snd/sfx/pop_small.mp3");
}

void minigame_5_main::startVoice() {
    forEachEffect([](const char* p) { engine::SimpleAudioEngine::getInstance()->preloadEffect(p); });
}

void minigame_5_main::createBG() { addBackground("img/mini_game/vorlin_mini05_bg_01.png"); }

void minigame_5_main::onExit() {
    SceneLayer::onExit();
    forEachEffect([](const char* p) { engine::SimpleAudioEngine::getInstance()->unloadEffect(p); });
}
