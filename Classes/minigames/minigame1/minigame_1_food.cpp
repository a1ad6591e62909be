/*
 * Runs one piece of food in the pan: it counts frames to step through the cooking looks, follows
 * the finger that drags it, and hands its body back and forth between finger and physics. A
 * pick-up claims the scene through setTouchFood, which bars the other pieces, and takes the body
 * out of the simulation. A release ends either in the scene's FoodToPlate or in putDown. From
 * putDown a piece near the pan centre becomes dynamic at once, while a far one glides home first
 * and then gets its physics and a kick from resetPhysics.
 */
#include "minigames/minigame1/minigame_1_food.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/physics/PhysicsBody.h"
#include "minigames/minigame1/minigame_1_main.h"

using namespace engine;

namespace {

// A piece released farther than this from the pan centre glides back.
constexpr float kPanReach = 280;

// Gives null when the picture can't be made, which fade() accepts, so a missing look leaves the
// cooking itself running. The look starts transparent and waits for its stage.
Sprite* addLook(Sprite* piece, int type, int look, int z) {
    char path[64];
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini01_food_%d_%d.png", type, look);
    Sprite* s = Sprite::create(path);
    if (!s) return nullptr;
    const Size& c = piece->getContentSize();
    s->setPosition(c.width / 2, c.height / 2);
    s->setOpacity(0);
    piece->addChild(s, z);
    return s;
}

void fade(Sprite* s, FiniteTimeAction* action) {
    if (s) s->runAction(action);
}

Action* tagged(Action* a) {
    a->setTag(minigame_1_food::kMoveTag);
    return a;
}

}  // namespace

bool minigame_1_food::createWithName(const char* picture, int type) {
    initPicture(picture);
    cookFrames = 0;
    cookStage = 0;
    isHeld = false;
    foodType = type;
    look2Sprite = addLook(this, type, 2, 1);
    look3Sprite = addLook(this, type, 3, 2);
    look4Sprite = addLook(this, type, 4, 3);
    scheduleUpdate();
    return true;
}

void minigame_1_food::update(float) {
    if (isHeld) return;
    cookFrames += 1;
    // These checks keep both table indexes in range: the type is 1-based and the last usable stage
    // is 2. A piece of type 1 changes at counts 80, 330 and 510, then stays at stage 3.
    if (foodType < 1 || foodType > kFoodTypes || cookStage >= 3) return;
    if (cookFrames < float(kCookFrames[foodType - 1][cookStage])) return;
    cookStage += 1;
    if (cookStage == 1) {
        fade(look2Sprite, FadeIn::create(1));
        // The raw picture takes 2 s to go while look 2 comes in 1 s, so the piece doesn't vanish
        // in between. Neither fade carries kMoveTag, so a pick-up leaves them running.
        runAction(FadeOut::create(2));
    } else if (cookStage == 2) {
        fade(look2Sprite, FadeOut::create(1));
        fade(look3Sprite, FadeIn::create(1));
    } else {
        fade(look3Sprite, FadeOut::create(1));
        fade(look4Sprite, FadeIn::create(1));
    }
}

bool minigame_1_food::onTouchBegan(Touch* touch, Event*) {
    minigame_1_main* scene = minigame_1_main::sharedminigame_1_main();
    if (!scene || scene->isHolding || !containsTouchLocationInContent(touch)) return false;
    // a glide, its pending physics reset or a kick must not take over the held piece
    while (getActionByTag(kMoveTag)) stopActionByTag(kMoveTag);
    isHeld = true;
    scene->setTouchFood(this, touch->getID());
    if (PhysicsBody* body = getPhysicsBody()) {
        body->setDynamic(false);
        body->setGravityEnable(false);
        // lifted out of the pan: it pushes no piece through the ring on its way to the plate
        body->setCollisionBitmask(0);
    }
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    return true;
}

void minigame_1_food::onTouchMoved(Touch* touch, Event*) { setPosition(touch->getLocation()); }

void minigame_1_food::onTouchEnded(Touch* touch, Event*) {
    minigame_1_main* scene = minigame_1_main::sharedminigame_1_main();
    if (scene && touch->getLocation().distance(scene->plateCorner()) < scene->plateRadius()) {
        scene->FoodToPlate(this);  // removes this piece
        return;
    }
    putDown();
}

void minigame_1_food::onTouchCancelled(Touch*, Event*) { putDown(); }

void minigame_1_food::putDown() {
    isHeld = false;
    // Layer 4 lies above the pieces added at 3 and below the oil at 5.
    if (Node* parent = getParent()) parent->reorderChild(this, 4);
    const Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);
    if (getPosition().distance(centre) > kPanReach) {
        runAction(tagged(MoveTo::create(0.3f, centre)));
        // The delay matches the 0.3 s glide, so the body stays out of the physics until the piece
        // is home.
        runAction(tagged(Sequence::create(DelayTime::create(0.3f), CallFunc::create(this, &minigame_1_food::resetPhysics))));
    } else {
        becomeDynamic();
    }
}

void minigame_1_food::becomeDynamic() {
    if (PhysicsBody* body = getPhysicsBody()) {
        body->setDynamic(true);
        body->setGravityEnable(true);
        body->setCollisionBitmask(0xFFFFFFFFu);
        // the hand's or the glide's last speed is not a throw
        body->setVelocity(Vec2());
        body->setAngularVelocity(0);
    }
}

void minigame_1_food::moveRandomDelay() {
    runAction(tagged(Sequence::create(DelayTime::create(0.9f), CallFunc::create(this, &minigame_1_food::moveRandom))));
}

void minigame_1_food::moveRandom() {
    static const Vec2 kKicks[4] = {{200000, 200000}, {200000, -200000}, {-200000, 200000}, {-200000, -200000}};
    const long k = lrand48() % 4;
    if (PhysicsBody* body = getPhysicsBody()) body->applyImpulse(kKicks[k]);
    // The turn is 30 to 109 degrees.
    runAction(tagged(RotateBy::create(0.5f, float(lrand48() % 80 + 30))));
}

void minigame_1_food::resetPhysics() {
    becomeDynamic();
    moveRandom();
}
