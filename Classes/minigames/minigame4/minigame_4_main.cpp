/*
 * Keeps the belt's clock and the tap for the filling game. spinWheel() and stopWheel() schedule
 * each other with 2 s delays, while the bottles watch isSpinning and move themselves. A bottle
 * opens the tap by calling createWaterLine() and setting isFlowing, and closeTap() undoes both.
 */
#include "minigames/minigame4/minigame_4_main.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "minigames/minigame4/minigame_4_bottle.h"
#include "minigames/minigame4/minigame_4_water.h"

using namespace engine;

void minigame_4_main::startOwnMusic() {
    auto* audio = SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("snd/instru/beat.mp3", true);
    audio->setBackgroundMusicVolume(0.7f);
}

void minigame_4_main::createBG() {
    const float w = size.width, h = size.height;
    addBackground("img/mini_game/vorlin_mini04_bg01.png");
    for (int i = 0; i < kWheels; ++i) {
        wheels[i] = Sprite::create("img/mini_game/vorlin_mini04_obj04.png");
        wheels[i]->setPosition(float(i) * 170 + 80, h / 2 - 224);
        addChild(wheels[i], 1);
    }
    Sprite* belt = Sprite::create("img/mini_game/vorlin_mini04_obj05.png");
    belt->setPosition(w / 2, h / 2 - 230);
    addChild(belt, 10);
    tap = minigame_4_water::gameWithName("lwf/vorlin_mini_game01_water_ex/vorlin_mini_game01_water_ex.lwf", 120, 140);
    tap->setPosition(w / 2, h - 50);
    addChild(tap, 10);
    tap->playLabel(minigame_4_water::kInstance, "in");
    isSpinning = 0;
    spinWheel();
}

void minigame_4_main::spinWheel() {
    const float w = size.width, h = size.height;
    isSpinning = 1;
    minigame_4_bottle* bottle = minigame_4_bottle::gameWithName("img/mini_game/vorlin_mini04_obj02.png");
    // Three steps of 400 bring it under the tap and a fourth to the cap. With runs and rests of 2
    // s it reaches the tap about 10 s after it appears.
    bottle->setPosition(w / 2 - 1200, h / 2 + 27);
    addChild(bottle, 9);
    for (Sprite* wheel : wheels)
        if (wheel) wheel->runAction(RotateBy::create(2.0f, 270));
    after(2.0f, &minigame_4_main::stopWheel);
}

void minigame_4_main::stopWheel() {
    isSpinning = 0;
    after(2.0f, &minigame_4_main::spinWheel);
}

// Overwrites waterLine without removing an earlier one, so it is to be called only while the tap
// is closed.
void minigame_4_main::createWaterLine(int color) {
    char path[64];
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini04_line_%d.png", color);
    waterLine = Sprite::create(path);
    waterLine->setPosition(size.width / 2, size.height / 2 + 130);
    addChild(waterLine, 0);
}

void minigame_4_main::closeTap() {
    // Several bottles start their step in the same run and each calls this; only the first call on
    // a running tap has an effect.
    if (!tap || tap->isFlowing != 1) return;
    tap->isFlowing = 0;
    tap->playLabel(minigame_4_water::kInstance, "in");
    if (waterLine) {
        waterLine->removeFromParentAndCleanup(true);
        waterLine = nullptr;
    }
}

void minigame_4_main::releaseRetained() {
    tap = nullptr;
    waterLine = nullptr;
    for (Sprite*& wheel : wheels) wheel = nullptr;
}

// The beat loops, so it would not end by itself.
void minigame_4_main::afterChildrenRemoved() { SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }
