/*
 * Drives the frying pan scene as a chain of timed steps and touches. createBG schedules the fire
 * and the pot and builds the invisible ring that keeps the pieces in. A tap on the lid starts
 * startHot, which reschedules itself until the oil boils, then calls CreatFood for the first
 * round. The pieces handle their own dragging and report back through setTouchFood and
 * FoodToPlate, and the fourth plated piece schedules the next round. Layer touches meanwhile move
 * the stirrer, but only while isHolding is false, so one finger doesn't drag and stir at once.
 */
#include "minigames/minigame1/minigame_1_main.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/lwf/LWF.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/ActorSprite.h"
#include "minigames/minigame1/minigame_1_food.h"

using namespace engine;

namespace {

const char* const kOil = "img/mini_game/vorlin_mini01_obj_07.png";
const PhysicsMaterial kWallMaterial(0.1f, 0.5f, 0.5f);
const PhysicsMaterial kFoodMaterial(0.2f, 0.5f, 0);
constexpr float kPi = 3.14159265358979f;
constexpr float kStirReach = 260;  // stirring works closer than this to the pan centre
const Vec2 kParked(-100, -100);     // the stirrer's place while no finger stirs
constexpr uint32_t kRingBit = 2;    // the ring's category: the stirrer passes over it

unsigned play(const char* path) { return SimpleAudioEngine::getInstance()->playEffect(path); }

// A node with a circle body, shown as nothing.
Node* addCircle(Node* parent, const Vec2& at, PhysicsBody* body) {
    Node* n = Node::create();
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(at);
    n->setPhysicsBody(body);
    parent->addChild(n, 0);
    return n;
}

PhysicsBody* ringCircle() {
    PhysicsBody* body = PhysicsBody::createCircle(30, kWallMaterial);
    body->setDynamic(false);
    body->setCategoryBitmask(kRingBit);
    return body;
}

// The stirrer is held by the finger: it pushes the pieces with a bounded force, so the ring
// stops a piece it presses outward, and it reaches a finger's speed in about four frames
// while it pushes a piece.
PhysicsBody* stirrerBody() {
    PhysicsBody* body = PhysicsBody::createCircle(50, kWallMaterial);
    body->setGravityEnable(false);
    body->setRotationEnable(false);
    body->setCollisionBitmask(~kRingBit);
    // Mass times top speed divided by one step is the force that brings the free body to top speed
    // within a single step; this caps how hard the stirrer can push.
    body->grab(body->getMass() * PhysicsWorld::kMaxSpeed / PhysicsWorld::kStep);
    return body;
}

Sprite* addSprite(Node* parent, const char* path, const Vec2& at, int z) {
    Sprite* s = Sprite::create(path);
    if (!s) return nullptr;
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

}  // namespace

void minigame_1_main::createBG() {
    const float w = size.width, h = size.height;
    addBackground("img/mini_game/vorlin_mini01_bg01.png");
    after(2, &minigame_1_main::setFire);
    after(6, &minigame_1_main::createPot);
    Vec2 last;
    // This makes 72 circles of radius 30 on a circle of radius 250. Neighbours stand about 22
    // points apart, far less than their 60-point width, so they overlap into a closed wall whose
    // inner edge is near 220.
    for (int a = 0; a < 360; a += 5) {
        last = Vec2(w / 2 + 250 * std::cos(float(a) * kPi / 180), h / 2 + 250 * std::sin(float(a) * kPi / 180));
        addCircle(this, last, ringCircle());
    }
    stirrer = addCircle(this, last, stirrerBody());
}

void minigame_1_main::setFire() {
    const float w = size.width, h = size.height;
    play("snd/sfx/fire2.wav");
    fireMovie = LWFNode::create("lwf/vorlin_mini_game01_fire/vorlin_mini_game01_fire.lwf");
    fireMovie->setPosition(w / 2 - 250, h / 2 + 250);
    addChild(fireMovie, 1);
    if (LWF* lwf = fireMovie->lwf) {
        lwf->playLabel("mini_fire", "turn_on");
        // The same handler serves both events: the end of the lighting starts the steady flame,
        // and each end of the steady flame starts it again.
        auto loop = [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel("mini_fire", "stay_on"); };
        lwf->addEventHandler("turn_on_done", loop);
        lwf->addEventHandler("stay_on_done", loop);
    }
}

void minigame_1_main::createPot() {
    const float w = size.width, h = size.height;
    if (Sprite* pot = addSprite(this, "img/mini_game/vorlin_mini01_obj_01.png", Vec2(w / 2 + 130, h / 2 - 600), 1))
        pot->runAction(MoveTo::create(0.45f, Vec2(w / 2 + 130, h / 2)));
    potLid = addSprite(this, "img/mini_game/vorlin_mini01_obj_02.png", Vec2(w / 2, h / 2 - 600), 10);
    char voice[64];
    std::snprintf(voice, sizeof voice, "snd/suchef/suchef_1_%d.mp3", ActorSprite::languageIndex());
    play(voice);
    if (potLid) potLid->runAction(MoveTo::create(0.45f, Vec2(w / 2, h / 2)));

    auto* oil = new ens::CrippleSprite();
    oil->autorelease();
    oil->setAnchorPoint(Vec2(0.5f, 0));
    oil->init(kOil, 8.0f);  // a refused grid draws nothing and ignores presses
    oil->setPosition(w / 2, h / 2 - 600);
    oil->scheduleUpdate();
    addChild(oil, 5);
    oil->runAction(MoveTo::create(0.45f, Vec2(w / 2, h / 2)));
    oilRipple = oil;

    // initState set this to 1000, which blocks lid taps and heating; zero opens the lid for its
    // tap.
    heatTicks = 0;
    isPotReady = true;
}

void minigame_1_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || heatTicks > 0 || !potLid) return;
    // The lid rises straight up, so its x equals the centre until a tap sends it aside. That
    // blocks a second tap during the half second before startHot first raises heatTicks.
    const Vec2 p = convertTouchToNodeSpace(touches[0]);
    // only while the lid still stands over the pan
    if (potLid->getPositionX() == size.width / 2 && potLid->getBoundingBox().containsPoint(p)) tapLid();
}

void minigame_1_main::tapLid() {
    const float w = size.width, h = size.height;
    play("snd/sfx/mole.mp3");
    potLid->stopAllActions();  // a lid tapped while rising goes aside, not aside and on up
    potLid->runAction(MoveTo::create(0.34f, w < kWideScreen ? Vec2(0, h) : Vec2(50, h - 50)));
    after(0.5f, &minigame_1_main::startHot);
}

void minigame_1_main::pressOil(float depth0, float radius0, float depth1, float radius1, float depth2, float radius2) {
    if (!oilRipple) return;
    const float w = size.width, h = size.height;
    oilRipple->doTouch(Vec2(w / 2 + 100, h / 2 + 140), depth0, radius0);
    oilRipple->doTouch(Vec2(w / 2 - 140, h / 2 - 50), depth1, radius1);
    oilRipple->doTouch(Vec2(w / 2 + 150, h / 2 - 120), depth2, radius2);
}

// Calls that find heatTicks at 0 to 9 schedule another step; the one that finds 10 is the eleventh
// and starts the boil, about 5.5 s after the tap. The press radius grows with it, from 0 to 20 in
// steps of 2.
void minigame_1_main::startHot() {
    const float w = size.width, h = size.height;
    if (heatTicks <= kHeatSteps - 2) {
        after(0.5f, &minigame_1_main::startHot);
    } else {
        potHot();
        if (Sprite* glow = addSprite(this, kOil, Vec2(w / 2, h / 2), 2)) {
            glow->setOpacity(100);
            glow->runAction(RepeatForever::create(RotateBy::create(7, 720)));
        }
        CreatFood();
        const bool narrow = w < kWideScreen;
        plateSprite = addSprite(this, "img/mini_game/vorlin_mini01_bg02.png", Vec2(w + 400, h + 400), 10);
        if (plateSprite) {
            const float near = narrow ? 30 : 110, at = narrow ? 20 : 100;
            // The plate slides in from beyond the corner, overshoots by 10 points and settles
            // back: on a narrow screen it reaches 30 points inside the corner, then rests at 20.
            plateSprite->runAction(Sequence::create(DelayTime::create(1), MoveTo::create(0.45f, Vec2(w - near, h - near)),
                                                    MoveTo::create(0.15f, Vec2(w - at, h - at))));
        }
    }
    const float r = 2.0f * float(heatTicks);
    pressOil(1024, r, 768, r, 512, r);
    heatTicks += 1;
}

void minigame_1_main::potHot() {
    // Scheduling itself again on each call keeps the boil going, so a second outside call would
    // start a second, parallel boil.
    after(0.15f, &minigame_1_main::potHot);
    pressOil(1024, 24, 768, 30, 768, 24);
}

void minigame_1_main::CreatFood() {
    const float w = size.width, h = size.height;
    platedCount = 0;
    auto* audio = SimpleAudioEngine::getInstance();
    // The frying sound loops, so the previous round's must stop before its id is overwritten, or
    // two would play together. An id of 0 means none has started.
    if (fryingSoundId) audio->stopEffect(fryingSoundId);
    fryingSoundId = audio->playEffect("snd/sfx/fri.mp3", true);
    play("snd/sfx/mole.mp3");
    char path[64];
    const long voice = lrand48() % 3;
    std::snprintf(path, sizeof path, "snd/suchef/suchef_minigame1_%ld_%d.mp3", voice, ActorSprite::languageIndex());
    play(path);

    const int type = int(lrand48() % 5) + 1;
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini01_food_%d_1.png", type);
    const Vec2 at[4] = {{40, 40}, {-50, -50}, {60, -50}, {-40, 50}};
    // Type 5 is shown at half size: it swells from 0.5 to 0.7 and back, where the others go from 1
    // to 1.2 and back.
    const float full = type == 5 ? 0.5f : 1.0f, big = type == 5 ? 0.7f : 1.2f;
    for (const Vec2& d : at) {
        minigame_1_food* piece = minigame_1_food::gameWithName(path, type);
        if (!piece) continue;
        piece->setPosition(w / 2 + d.x, h / 2 + d.y);
        if (type == 5) piece->setScale(0.5f);
        piece->setRotation(float(lrand48() % 360));
        piece->setPhysicsBody(PhysicsBody::createCircle(60, kFoodMaterial));
        addChild(piece, 3);
        // The three parts last 0.45, 0.3 and 0.15 s, 0.9 s together, which is also the delay
        // before the first kick, so a piece has its final size when it starts to move.
        piece->runAction(Sequence::create(ScaleTo::create(0.45f, big), DelayTime::create(0.3f), ScaleTo::create(0.15f, full)));
        piece->moveRandomDelay();
    }
}

void minigame_1_main::setTouchFood(minigame_1_food* food, int touchId) {
    isHolding = true;
    holdingTouchId = touchId;
    // Raises the piece over the plate at 10 and the food already there. After two plated pieces
    // plateZ is 2: the last one lies at 13, the held piece moves to 13, and its plated picture
    // will go to 14.
    reorderChild(food, plateZ + 11);
}

// Swaps the piece for a plain picture of its current look, so what lies on the plate no longer
// cooks, collides or takes touches. Looks count from 1 and stages from 0: stage 2 shows picture 3.
void minigame_1_main::FoodToPlate(minigame_1_food* food) {
    const bool narrow = size.width < kWideScreen;
    char path[64];
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini01_food_%d_%d.png", food->foodType, food->cookStage + 1);
    if (Sprite* plated = addSprite(this, path, food->getPosition(), plateZ + 12)) {
        plated->setRotation(food->getRotation());
        plated->setScale(food->getScaleX(), food->getScaleY());
        if (food->cookStage >= 2) {
            if (ParticleSystemQuad* smoke = ParticleSystemQuad::create("particle/smoke2.plist")) {
                smoke->setAutoRemoveOnFinish(true);
                const Size& c = plated->getContentSize();
                smoke->setPosition(c.width / 2, c.height / 2);
                smoke->setScale(0.4f);
                plated->addChild(smoke, 1);
            }
        }
        const bool small = food->foodType == 5;
        const float first = narrow ? (small ? 0.55f : 0.75f) : (small ? 0.65f : 0.95f);
        const float second = narrow ? (small ? 0.4f : 0.8f) : (small ? 0.5f : 1.0f);
        plated->runAction(Sequence::create(ScaleTo::create(0.15f, first), ScaleTo::create(0.15f, second)));
    }
    int voice = 0;
    // At stage 2 there is an even chance of a voice, either 2 or 3; at stage 3 voice 4 comes one
    // time in three. Lower stages stay silent.
    if (food->cookStage == 2 && lrand48() % 2 == 1) voice = int(lrand48() % 2) + 2;
    else if (food->cookStage == 3 && lrand48() % 3 == 1) voice = 4;
    if (voice) {
        std::snprintf(path, sizeof path, "snd/suchef/suchef_%d_%d.mp3", voice, ActorSprite::languageIndex());
        play(path);
    }
    // This may destroy the piece, so everything needed from it has to be read above.
    food->removeFromParentAndCleanup(true);
    platedCount += 1;
    plateZ += 1;
    // CreatFood sets platedCount back to zero, while plateZ keeps growing so that later rounds
    // land on top of earlier ones.
    if (platedCount == 4) after(3, &minigame_1_main::CreatFood);
}

void minigame_1_main::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!isPotReady || touches.empty() || isHolding) return;
    const Vec2 p = convertTouchToNodeSpace(touches[0]);
    // Outside the reach the stirrer stays at its last spot until a finger lifts or comes back.
    if (p.distance(panCentre()) >= kStirReach) return;
    stirrer->setPosition(p);
    if (!isStirring) {
        // a stroke starts where the finger is, not with a sweep from where the stirrer rested
        isStirring = true;
        stirrer->getPhysicsBody()->jumpToNode();
    }
    if (oilRipple) oilRipple->doTouch(p, 768, 24);
}

void minigame_1_main::onTouchesEnded(const std::vector<Touch*>& touches, Event*) { releaseTouches(touches); }

void minigame_1_main::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) { releaseTouches(touches); }

// Any lifted finger parks the stirrer, even if another is still moving; that finger's next move
// inside the reach starts a new stroke.
void minigame_1_main::releaseTouches(const std::vector<Touch*>& touches) {
    if (!isPotReady) return;
    stirrer->setPosition(kParked);
    // Moves the body along with its node at once; otherwise the grab would pull it across the pan
    // and shove the pieces on its way out.
    stirrer->getPhysicsBody()->jumpToNode();
    isStirring = false;
    // another finger's lift leaves the held piece held
    for (Touch* t : touches)
        if (t->getID() == holdingTouchId) isHolding = false;
}

// The frying sound is a loop and would play on after the scene is gone.
void minigame_1_main::afterChildrenRemoved() { SimpleAudioEngine::getInstance()->stopAllEffects(); }
