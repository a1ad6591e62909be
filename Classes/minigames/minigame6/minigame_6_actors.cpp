/*
 * Turns touches into a hold, and a hold into a fill. A touch on a shape records the shape and its
 * kind in the scene; lifting the finger gives the body back to gravity with a flick. An empty
 * silhouette under the finger gets the same lift and calls the scene's rightPuzzle() if the kinds
 * match. Shapes and silhouettes meet only through the scene's fields.
 */
#include "minigames/minigame6/minigame_6_actors.h"

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "minigames/minigame6/minigame_6_main.h"

using namespace engine;

bool minigame_6_obj::createWithName(const char* path) {
    initPicture(path);
    scheduleUpdate();
    return true;
}

bool minigame_6_obj::onTouchBegan(Touch* touch, Event*) {
    minigame_6_main* scene = minigame_6_main::sharedminigame_6_main();
    if (!scene || !containsTouchLocation(touch) || scene->isHolding) return false;
    scene->heldKind = kind;
    scene->isHolding = true;
    scene->heldShape = this;
    if (PhysicsBody* body = getPhysicsBody()) {
        // strong enough to carry the shape at a finger's speed within a frame
        body->grab(body->getMass() * PhysicsWorld::kMaxSpeed / PhysicsWorld::kStep);
        body->setGravityEnable(false);
    }
    runAction(RotateTo::create(0.15f, 0));
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3");
    return true;
}

void minigame_6_obj::onTouchMoved(Touch* touch, Event*) {
    setPosition(touch->getLocation());
    touchPos = touch->getLocation();
    prevTouchPos = touch->getPreviousLocation();
}

void minigame_6_obj::onTouchEnded(Touch*, Event*) {
    // The hold outlives the lift by 0.2 s, so a silhouette that gets the same lift after this
    // shape still finds isHolding set.
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { resetStatus(); })));
    drop();
    // The flick is the last move step scaled up: from (300, 200) to (310, 200) gives an impulse of
    // (150000, 0).
    if (PhysicsBody* body = getPhysicsBody()) body->applyImpulse((touchPos - prevTouchPos) * 15000);
}

void minigame_6_obj::onTouchCancelled(Touch*, Event*) {
    drop();
    resetStatus();
}

void minigame_6_obj::drop() {
    if (PhysicsBody* body = getPhysicsBody()) {
        body->letGo();
        body->setDynamic(true);
        body->setGravityEnable(true);
    }
}

void minigame_6_obj::update(float) {
    if (getPositionY() < -100) setPosition(visibleSize.width / 2, 150);
}

void minigame_6_obj::resetStatus() {
    if (minigame_6_main* scene = minigame_6_main::sharedminigame_6_main()) scene->isHolding = false;
}

bool minigame_6_part::createWithName(const char* path) {
    initPicture(path);
    isFilled = 0;
    return true;
}

// Reads fullPath, so that must be set first. If no sprite is made, fullSprite stays null and a
// fill shows no picture.
void minigame_6_part::createSp() {
    fullSprite = Sprite::create(fullPath);
    if (!fullSprite) return;
    const Size& s = getContentSize();
    fullSprite->setPosition(s.width / 2, s.height / 2);
    addChild(fullSprite, 1);
    fullSprite->setVisible(false);
}

void minigame_6_part::onTouchEnded(Touch* touch, Event*) {
    if (!containsTouchLocation(touch)) return;
    log("asdasd");
    minigame_6_main* scene = minigame_6_main::sharedminigame_6_main();
    if (!scene || isFilled || scene->heldKind != kind || !scene->isHolding) return;
    log("in");
    // This removes the held shape, not the silhouette; even the sixth fill replaces the
    // silhouettes only 3 s later, so the lines below still have a live object.
    scene->rightPuzzle();
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3");
    setOpacity(0);
    isFilled = 1;
    if (fullSprite) {
        fullSprite->setVisible(true);
        fullSprite->runAction(Sequence::create(ScaleTo::create(0.15f, 1.1f), ScaleTo::create(0.1f, 1.0f)));
    }
}
