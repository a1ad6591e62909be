#include "games/game3/game3_intro.h"

#include "engine/audio/SimpleAudioEngine.h"

void game3_intro::startOwnMusic() {
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    audio->setBackgroundMusicVolume(0.2f);
}

void game3_intro::createBG() { addBackground("img/game_03/game03_s3_bg_01.png"); }
