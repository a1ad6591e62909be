/*
 * Turns a touch on a food box into a drag in the shopping scene and speaks the food's name.
 */
#include "games/game1/game_1_item.h"

#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "games/game1/game1_play_main.h"
#include "games/game1/game1_recipe.h"

bool game_1_item::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!containsTouchLocation(touch)) return false;
    game1_play_main* shop = game1_play_main::sharedgame1_play_main();
    // A refused drag still returns true, but without the voice, so a second finger stays silent.
    if (!shop || !shop->startDrag(foodId, touch->getID())) return true;
    char voice[64];
    std::snprintf(voice, sizeof voice, "snd/suchef/food_%d_%d.mp3", foodId, game1_recipe::voiceLanguage());
    engine::SimpleAudioEngine::getInstance()->playEffect(voice);
    return true;
}
