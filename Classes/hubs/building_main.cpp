#include "hubs/building_main.h"

#include "engine/audio/SimpleAudioEngine.h"

void building_main::startOwnMusic() {
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic("snd/bgm/city.mp3", true);
    audio->setBackgroundMusicVolume(0.1f);
}

void building_main::createBG() { addBackground("img/building/vorlin_building_bg01.png"); }

void building_main::callbackClose(engine::Ref* sender) {
    engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    SceneLayer::callbackClose(sender);
}

void building_main::onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK) engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    SceneLayer::onKeyReleased(key, event);
}
