#include "games/game3/game3_intro.h"

#include "engine/audio/SimpleAudioEngine.h"

// the truck's honk opens the story
void game3_intro::beforeMusic() { engine::SimpleAudioEngine::getInstance()->playEffect("snd/sfx/claxon.mp3"); }

void game3_intro::startOwnMusic() {
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    audio->setBackgroundMusicVolume(0.2f);
}

void game3_intro::createBG() { addBackground("img/game_03/game03_s3_bg_01.png"); }
