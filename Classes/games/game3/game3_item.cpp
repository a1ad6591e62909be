/*
 * Turns touches over a shelf box into the scene's targetFood, which game3_piece compares with
 * heldFood when the drag ends; the box itself adds just the waiter's no.
 */
#include "games/game3/game3_item.h"

#include <cstdlib>

#include "games/game3/game3_main.h"
#include "games/game3/game3_voice.h"

using namespace engine;

bool game3_item::createWithName(const char* path) { return initPicture(path); }

// every box claims every touch and swallows none
bool game3_item::onTouchBegan(Touch*, Event*) { return true; }

void game3_item::onTouchMoved(Touch* touch, Event*) {
    game3_main* scene = game3_main::sharedgame3_main();
    if (scene && containsTouchLocation(touch)) scene->targetFood = foodId;
}

void game3_item::onTouchEnded(Touch* touch, Event*) {
    game3_main* scene = game3_main::sharedgame3_main();
    // Equal ids mean a right drop, which right() answers. After goHome heldFood is 0, which is no
    // shelf food's id, so a wrong drop still differs from a box's id.
    if (!scene || scene->heldFood == scene->targetFood) return;
    if (!containsTouchLocation(touch)) return;
    const int n = int(lrand48() % 2);
    game3::playEffectf("snd/waiter/waiter_game3_no_%d_%d.mp3", n, game3::languageIndex());
}
