/*
 * Stacks a replaying cook movie between two background pictures, speaks one randomly picked
 * invitation and then waits for a touch. The voice id that setup() stores is what gotoNext()
 * stops, and the leaving flag makes later touches do nothing once the scene change has been asked
 * for.
 */
#include "games/game4/game4_intro.h"

#include <cstdio>
#include <cstdlib>

#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "frame/ActorSprite.h"
#include "frame/Pictures.h"

using namespace engine;

void game4_intro::createBG() {
    const float w = size.width, h = size.height;
    addPicture(this, "img/game_04/vorlin_game04_bg00.png", Vec2(w / 2, h / 2), 0);
    addPicture(this, "img/game_04/vorlin_game04_bg02.png", Vec2(w / 2, h / 2), 5);
    // Child z 1 puts the movie above the first picture (z 0) and behind the second (z 5).
    cookMovie = LWFNode::create("lwf/game_04_patissier/game_04_patissier.lwf");
    cookMovie->setPosition(w / 2 - 200, h / 2 + 330);
    addChild(cookMovie, 1);
    if (LWF* lwf = cookMovie->lwf) {
        lwf->playLabel(kCookInstance, "breath");
        // Starting the label again each time it ends is what keeps it looping.
        lwf->addEventHandler("breath_done", [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel(kCookInstance, "breath"); });
    }
}

bool game4_intro::setup() {
    char voice[64];
    std::snprintf(voice, sizeof voice, "snd/girl/girl_gameintro_%d_%d.mp3", int(lrand48() % 2), ActorSprite::languageIndex());
    voiceId = SimpleAudioEngine::getInstance()->playEffect(voice);
    return true;
}

void game4_intro::onTouchesBegan(const std::vector<Touch*>&, Event*) { gotoNext(); }

void game4_intro::gotoNext() {
    // fingers landing in the frames before the loader takes over start nothing more
    if (leaving) return;
    leaving = true;
    auto* audio = SimpleAudioEngine::getInstance();
    // The invitation is cut first so that it doesn't talk over the ready voice.
    audio->stopEffect(voiceId);
    playClick();
    char voice[48];
    std::snprintf(voice, sizeof voice, "snd/girl/girl_ready_%d.mp3", ActorSprite::languageIndex());
    audio->playEffect(voice);
    goTo("game4_main");
}
