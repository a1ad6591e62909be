#include "minigames/minigame4/minigame_4_main.h"

#include "engine/audio/SimpleAudioEngine.h"

void minigame_4_main::startOwnMusic() {
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("snd/instru/beat.mp3", true);
    audio->setBackgroundMusicVolume(0.7f);
}

void minigame_4_main::createBG() { addBackground("img/mini_game/vorlin_mini04_bg01.png"); }

void minigame_4_main::afterChildrenRemoved() { engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }
