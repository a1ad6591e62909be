/*
 * Runs the pot-catching game on the physics engine. createPot() re-arms itself to drop a pot every
 * 3.5 s, and onContactBegin() decides which contacts are catches and raises clearPoint, which
 * falls again when pots drop. Reaching seven starts a fixed chain through CheckSuccess() and
 * clearGame() to the kitchen. Touches set walkDirection, which the boy and the caught pots read
 * each frame, and keep a separate chain of touch marks going.
 */
#include "minigames/minigame5/minigame_5_main.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/PhysicsBody.h"
#include "frame/ActorSprite.h"
#include "frame/Random.h"
#include "frame/touchEffect2.h"
#include "minigames/minigame5/minigame_5_actors.h"

using namespace engine;

namespace {

constexpr int kMarkChainTag = 0x5e;  // the pending step of the touch marks

void play(const char* path) { SimpleAudioEngine::getInstance()->playEffect(path); }

unsigned playf(const char* format, int a, int b) {
    char path[64];
    std::snprintf(path, sizeof path, format, a, b);
    return SimpleAudioEngine::getInstance()->playEffect(path);
}

// A dynamic box of category and contact test 4.
PhysicsBody* catchBody(const Size& box, const PhysicsMaterial& material, const Vec2& offset, int tag) {
    PhysicsBody* body = PhysicsBody::createBox(box, material, offset);
    body->setTag(tag);
    body->setDynamic(true);
    // The boy and the pots carry the same bit in both masks, so 4 & 4 is nonzero for any two of
    // them and their contacts are reported.
    body->setCategoryBitmask(4);
    body->setContactTestBitmask(4);
    return body;
}

}  // namespace

// The catch voices, the two walking voices and the click.
template <class F>
void minigame_5_main::forEachEffect(F fn) {
    // One list serves both preloading and unloading, so the two stay matched. path is reused for
    // the next name, so fn must not keep the pointer.
    int lang = ActorSprite::languageIndex();
    char path[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "snd/suchef/suchef_pot_%d_%d.mp3", i, lang);
        fn(path);
    }
    std::snprintf(path, sizeof path, "snd/suchef/suchef_left_%d.mp3", lang);
    fn(path);
    std::snprintf(path, sizeof path, "snd/suchef/suchef_right_%d.mp3", lang);
    fn(path);
    fn("snd/sfx/pop_small.mp3");
}

void minigame_5_main::startVoice() {
    forEachEffect([](const char* p) { SimpleAudioEngine::getInstance()->preloadEffect(p); });
}

void minigame_5_main::createBG() {
    const float w = size.width, h = size.height;
    Node* floor = Node::create();
    PhysicsBody* ground = PhysicsBody::createBox(Size(w, 100), PhysicsMaterial(0, 0, 0));
    ground->setDynamic(false);
    floor->setPhysicsBody(ground);
    // The box is 100 high, so its top lies at y 20. An upright pot resting on it stands at about y
    // 60, under the 150 at which it fades away.
    floor->setPosition(w / 2, -30);
    floor->setTag(kFloorTag);
    floor->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(floor);

    addBackground("img/mini_game/vorlin_mini05_bg_01.png");

    boy = minigame_5_cha::gameWithName("lwf/vorlin_mini_game05_boy/vorlin_mini_game05_boy.lwf", 230, 300);
    boy->setPosition(w / 2, h / 2 - 260);
    boy->setScale(0.9f);
    // His density is far above the pots' 20, so their hits hardly shift him although he is
    // dynamic.
    boy->setPhysicsBody(catchBody(Size(140, 210), PhysicsMaterial(1000000, 0, 0.5f), Vec2(5, 0), kBoyTag));
    addChild(boy, 1);

    potCount = 0;
    after(3, &minigame_5_main::createPot);
}

void minigame_5_main::onEnter() {
    MinigameLayer::onEnter();
    auto* contacts = EventListenerPhysicsContact::create();
    contacts->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(contacts, this);
}

void minigame_5_main::onExit() {
    MinigameLayer::onExit();
    forEachEffect([](const char* p) { SimpleAudioEngine::getInstance()->unloadEffect(p); });
}

void minigame_5_main::createPot() {
    log("minigame_5_main::createPot()");
    const int picture = int(lrand48() % 4) + 1;
    std::mt19937 twister = makeTwister();
    const int x = std::uniform_int_distribution<int>(int(size.width / 2 - 340), int(size.width / 2 + 340))(twister);
    char path[64];
    std::snprintf(path, sizeof path, "img/mini_game/vorlin_mini05_obj_0%d.png", picture);
    minigame_5_pot* pot = minigame_5_pot::gameWithName(path);
    pot->setPosition(float(x), size.height);
    pot->isCaught = 0;
    pot->setPhysicsBody(catchBody(Size(120, 60), PhysicsMaterial(20, 0, 0.5f), Vec2(0, -10), kPotTag));
    // Later pots get a lower order and are drawn behind earlier ones.
    addChild(pot, 30000 - potCount);
    ++potCount;
    // The flag is read only here, so a drop already pending when CheckSuccess() sets it can still
    // bring one more pot.
    if (!isSpawnStopped) after(3.5f, &minigame_5_main::createPot);
}

// Each path returns true, so the bodies collide whether or not the contact is a catch. Pot against
// pot is accepted too: one that lands on a caught pot is caught itself if it is close enough to
// the boy's x.
bool minigame_5_main::onContactBegin(PhysicsContact& contact) {
    PhysicsBody* a = contact.getShapeA()->getBody();
    PhysicsBody* b = contact.getShapeB()->getBody();
    const Vec2 va = a->getVelocity(), vb = b->getVelocity();
    if (a->getTag() != kPotTag && b->getTag() != kPotTag) return true;
    PhysicsBody* candidate = nullptr;
    float tolerance = 0;
    // A downward speed above 50 marks the falling body, and the first body is tried first. With
    // the boy at x 400, a pot in first place must lie between 350 and 450, one in second place
    // between 330 and 470.
    if (va.y < -50) {
        candidate = a;
        tolerance = 50;
    } else if (vb.y < -50) {
        candidate = b;
        tolerance = 70;
    }
    if (!candidate) return true;
    // the faster-falling body may be the boy or another pot's partner: only a pot counts
    auto* pot = dynamic_cast<minigame_5_pot*>(candidate->getNode());
    if (!pot || pot->isCaught != 0 || pot->getPositionY() <= 180) return true;
    const float x = pot->getPositionX(), boyX = boy->getPositionX();
    if (!(x > boyX - tolerance && x < boyX + tolerance)) return true;

    pot->isCaught = 1;
    ++clearPoint;
    // The count can fall back and reach 7 again, so the flag lets the ending be scheduled once.
    // Pots dropped during the next 5 s do not call it off.
    if (clearPoint == 7 && !isSuccessScheduled) {
        isSuccessScheduled = true;
        after(5, &minigame_5_main::CheckSuccess);
    }
    if (clearPoint > 3 && boy->sweatMovie) boy->sweatMovie->setVisible(true);
    log("clearPoint [%d]", clearPoint);
    play("snd/sfx/pop_small.mp3");
    after(0.2f, &minigame_5_main::playVoice);
    return true;
}

void minigame_5_main::playVoice() {
    // Draws from 0 to 3, the preloaded voices; 4 is the one a dropped pot plays.
    playf("snd/suchef/suchef_pot_%d_%d.mp3", int(lrand48() % 4), ActorSprite::languageIndex());
}

void minigame_5_main::CheckSuccess() {
    log("minigame_5_main::CheckSuccess()");
    isSpawnStopped = true;
    play("snd/sfx/children.mp3");
    playf("snd/suchef/suchef_good_%d_%d.mp3", int(lrand48() % 2), ActorSprite::languageIndex());
    // Added to the 5 s before this call, the scene is left 8 s after the seventh catch.
    after(3, &minigame_5_main::clearGame);
}

void minigame_5_main::clearGame() { goTo("kitchen_main"); }

void minigame_5_main::playParticle() {
    ++particleCount;
    std::mt19937 twister = makeTwister();
    const int x = std::uniform_int_distribution<int>(100, int(size.width))(twister);
    const int y = std::uniform_int_distribution<int>(int(size.height / 2 + 100), int(size.height))(twister);
    // Started with particleCount at 0, calls 1 to 6 each arrange the next, giving 7 bursts over
    // 2.4 s.
    if (particleCount <= 6) after(0.4f, &minigame_5_main::playParticle);
    ParticleSystemQuad* stars = ParticleSystemQuad::create("particle/star_par.plist");
    stars->setAutoRemoveOnFinish(true);
    stars->setPosition(float(x), float(y));
    stars->setScale(0.8f);
    addChild(stars, 0);
    char path[32];
    std::snprintf(path, sizeof path, "snd/sfx/fire_%d.mp3", int(lrand48() % 2) + 1);
    play(path);
}

void minigame_5_main::setTouchEffect() {
    if (touchEffect2* mark = touchEffect2::gameWithName("img/btn/touch.png")) {
        mark->setPosition(effectPoint);
        addChild(mark, 20);
    }
    // Each step arms the next while a finger is down. After a lift the pending step still draws
    // one last mark, and the chain ends there.
    if (isTouching) {
        Action* next = Sequence::create(DelayTime::create(0.2f), CallFunc::create(this, &minigame_5_main::setTouchEffect));
        next->setTag(kMarkChainTag);
        runAction(next);
    }
}

void minigame_5_main::walkToward(float x) {
    const bool right = x > size.width / 2;
    const int direction = right ? 2 : 1;
    // A lift sets walkDirection to 0, so the next touch counts as a change even on the same side.
    // Counting from 0, voiceCount allows four voices, and an earlier one is stopped before the
    // next starts.
    if (walkDirection != direction && voiceCount <= 3) {
        auto* audio = SimpleAudioEngine::getInstance();
        if (voiceId) audio->stopEffect(voiceId);
        char path[64];
        std::snprintf(path, sizeof path, right ? "snd/suchef/suchef_right_%d.mp3" : "snd/suchef/suchef_left_%d.mp3",
                      ActorSprite::languageIndex());
        voiceId = audio->playEffect(path);
        ++voiceCount;
    }
    walkDirection = direction;
}

void minigame_5_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    const Vec2 at = touches.front()->getLocation();
    if (!isTouching) {
        effectPoint = at;
        isTouching = true;
        // a finger lifted and put down again within 0.2 s: the old chain of marks ends here
        stopActionByTag(kMarkChainTag);
        setTouchEffect();
    }
    // A further finger put down while one is held also steers, but leaves effectPoint and the
    // chain of marks alone.
    walkToward(at.x);
}

void minigame_5_main::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !isTouching) return;
    effectPoint = touches.front()->getLocation();
    // Turns the boy without a voice, unlike walkToward(); here too the exact middle counts as
    // left.
    walkDirection = effectPoint.x > size.width / 2 ? 2 : 1;
}

void minigame_5_main::onTouchesEnded(const std::vector<Touch*>&, Event*) {
    // Lifting one of several fingers ends the walk, and moves of the others are ignored until a
    // new touch begins.
    isTouching = false;
    walkDirection = 0;
}
