/*
 * Drags one food with one finger and ends in a pop on its box or a glide home. The scene's
 * isHolding lets one piece be held at a time, while holdingTouch ties that piece to its finger. A
 * drop is judged by comparing the scene's heldFood and targetFood; the piece tests no box position
 * itself.
 */
#include "games/game3/game3_piece.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "games/game3/game3_main.h"

using namespace engine;

bool game3_piece::createWithName(const char* path) {
    initPicture(path);
    foodId = 0;
    placed = false;
    holdingTouch = -1;
    return true;
}

bool game3_piece::onTouchBegan(Touch* touch, Event*) {
    game3_main* scene = game3_main::sharedgame3_main();
    if (!scene || placed || scene->isHolding || !containsTouchLocation(touch)) return false;
    scene->isHolding = true;
    scene->heldFood = foodId;
    holdingTouch = touch->getID();
    stopAllActions();  // a piece caught on its way home follows the finger
    setScale(kHeldScale);
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    return true;
}

void game3_piece::onTouchMoved(Touch* touch, Event*) {
    if (!holds(touch)) return;
    Node* parent = getParent();
    // The touch location is converted because a node's position is relative to its parent.
    setPosition(parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation());
}

void game3_piece::onTouchEnded(Touch* touch, Event*) {
    if (!holds(touch)) return;
    holdingTouch = -1;
    game3_main* scene = game3_main::sharedgame3_main();
    if (!scene) return;
    scene->isHolding = false;
    // With food 12 held, target 12 counts and target 7 sends it home. The initial target 0 matches
    // no food, as the pool starts at 1.
    if (scene->heldFood != scene->targetFood) {
        goHome();
        return;
    }
    // Set before the 0.5 s exit animation, during which onTouchBegan must refuse the piece.
    placed = true;
    runAction(Sequence::create(ScaleTo::create(0.15f, 1.4f), DelayTime::create(0.2f), ScaleTo::create(0.15f, 0.0f),
                               RemoveSelf::create()));
    scene->right();
}

// a drag that the system takes away ends as a wrong drop
void game3_piece::onTouchCancelled(Touch* touch, Event*) {
    if (!holds(touch)) return;
    holdingTouch = -1;
    if (game3_main* scene = game3_main::sharedgame3_main()) scene->isHolding = false;
    goHome();
}

// Clears heldFood, so onTouchEnded has to compare it before calling this.
void game3_piece::goHome() {
    setScale(1.0f);
    runAction(MoveTo::create(kHomeTime, homePosition));
    if (game3_main* scene = game3_main::sharedgame3_main()) scene->heldFood = 0;
}
