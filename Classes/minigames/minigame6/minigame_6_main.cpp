/*
 * Builds and runs the rounds of the shape puzzle. createBG() sets up the wall, then the
 * silhouettes and the shapes from the two tables below. The actors report each fill through
 * rightPuzzle(), which counts it and, at the sixth, schedules clearGame() to rebuild both sets.
 * Apart from the rounds, tilt readings are smoothed and lean the gravity of the running scene.
 */
#include "minigames/minigame6/minigame_6_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/ActorSprite.h"
#include "minigames/minigame6/VisibleRect.h"
#include "minigames/minigame6/minigame_6_actors.h"

using namespace engine;

namespace {

struct ShapeRow {
    const char* picture;
    int kind;
    float dx, dy;  // from the centre of the screen
    // A range of 140 gives whole degrees from 30 to 169, so a shape never starts upright like the
    // silhouettes.
    int range;     // the rotation is lrand48() % range + 30
};

// Three shapes of each kind, matching the three silhouettes of each kind in kSlots; with uneven
// counts a round could not be finished.
const ShapeRow kShapes[] = {
    {"img/mini_game/vorlin_mini06_obj01.png", 1, -200, 100, 140}, {"img/mini_game/vorlin_mini06_obj01.png", 1, 220, 150, 200},
    {"img/mini_game/vorlin_mini06_obj01.png", 1, 340, 250, 220},  {"img/mini_game/vorlin_mini06_obj03.png", 2, -300, 240, 180},
    {"img/mini_game/vorlin_mini06_obj03.png", 2, -150, 190, 190}, {"img/mini_game/vorlin_mini06_obj03.png", 2, -50, 300, 80},
};

struct SlotRow {
    const char* picture;
    int kind;
    float dx;
};

// A fill compares kinds, not pictures: the second slot shows another picture but still takes a
// shape of kind 1.
const SlotRow kSlots[] = {
    {"img/mini_game/vorlin_mini06_obj01.png", 1, -360}, {"img/mini_game/vorlin_mini06_obj02.png", 1, -240},
    {"img/mini_game/vorlin_mini06_obj01.png", 1, -120}, {"img/mini_game/vorlin_mini06_obj03.png", 2, 140},
    {"img/mini_game/vorlin_mini06_obj04.png", 2, 260},  {"img/mini_game/vorlin_mini06_obj03.png", 2, 380},
};

// The low-pass state of the tilt.
float filteredTiltX = 0;

}  // namespace

void minigame_6_main::createBG() {
    addBackground("img/mini_game/vorlin_mini06_bg01.png");

    // the visible rectangle of this visit, not of an earlier window size; its edges are the
    // inner faces of a wall thick enough that nothing passes it within a step
    VisibleRect::refresh();
    Node* wall = Node::create();
    const Size inner = VisibleRect::getVisibleRect().size;
    // The edge lines run half the thickness outside the screen: a visible width of 960 gives a box
    // 1160 wide, 100 beyond each side, and the other half of the thickness reaches back to the
    // screen's edge.
    wall->setPhysicsBody(PhysicsBody::createEdgeBox(Size(inner.width + kWallThickness, inner.height + kWallThickness),
                                                    PhysicsMaterial(1, 0, 0.5f), kWallThickness, Vec2(0, 0)));
    wall->setPosition(VisibleRect::center());
    addChild(wall, 0);

    createSlots();
    createObj();
}

void minigame_6_main::createSlots() {
    slots.clear();
    for (const SlotRow& row : kSlots) {
        minigame_6_part* slot = minigame_6_part::gameWithName(row.picture);
        slot->setPosition(size.width / 2 + row.dx, size.height / 2 + 120);
        addChild(slot, 1);
        slot->setOpacity(70);
        slot->fullPath = row.picture;
        // Loads the picture named by fullPath, so it comes after that assignment.
        slot->createSp();
        slot->kind = row.kind;
        slots.push_back(slot);
    }
}

void minigame_6_main::createObj() {
    for (const ShapeRow& row : kShapes) {
        minigame_6_obj* shape = minigame_6_obj::gameWithName(row.picture);
        shape->setPosition(size.width / 2 + row.dx, size.height / 2 + row.dy);
        shape->setRotation(float(lrand48() % row.range + 30));
        shape->kind = row.kind;
        PhysicsBody* body = PhysicsBody::createBox(Size(45, 360), PhysicsMaterial(1, 0.1f, 0.5f), Vec2(0.5f, 0.5f));
        body->setTag(kShapeTag);
        shape->setPhysicsBody(body);
        body->setDynamic(true);
        body->setCategoryBitmask(2);
        body->setContactTestBitmask(1);
        addChild(shape, 5);
    }
}

void minigame_6_main::rightPuzzle() {
    ++fillCount;
    log("rightPuzzle [%d]", fillCount);
    // Cleared here because removing the shape with cleanup also stops its delayed resetStatus(),
    // which would otherwise do it.
    isHolding = false;
    if (heldShape) {
        heldShape->removeFromParentAndCleanup(true);
        heldShape = nullptr;
    }
    if (fillCount == 6) {
        log("clear game");
        char path[64];
        std::snprintf(path, sizeof path, "snd/suchef/suchef_good_%d_%d.mp3", int(lrand48() % 2),
                      ActorSprite::languageIndex());
        SimpleAudioEngine::getInstance()->playEffect(path);
        after(3, &minigame_6_main::clearGame);
    }
}

// Only silhouettes are removed, since each fill has already taken its shape away. They must go
// before createSlots(), which empties the list and would lose the pointers to the old ones.
void minigame_6_main::clearGame() {
    SimpleAudioEngine::getInstance()->playEffect("snd/instru/d1.mp3");
    for (minigame_6_part* slot : slots) slot->removeFromParentAndCleanup(true);
    createSlots();
    fillCount = 0;
    createObj();
}

void minigame_6_main::startGame() {
    schedule([this](float dt) { updateTimer(dt); }, 0.01f, "updateTimer");
}

void minigame_6_main::updateTimer(float) { ++timerTicks; }

bool minigame_6_main::onContactBegin(PhysicsContact&) { return true; }

void minigame_6_main::onAcceleration(Acceleration* acceleration, Event*) {
    // Each reading counts for 15 percent: from 0, two readings of 0.2 give 0.03 and then 0.0555,
    // so a jerk of the device is softened. The state is shared by all visits to the scene.
    filteredTiltX = float(acceleration->x) * 0.15f + filteredTiltX * 0.85f;
    // The clamp bounds the sideways gravity to 280 either way, against a constant 600 downward.
    const float tilt = std::clamp(filteredTiltX, -0.2f, 0.2f);
    Scene* running = Director::getInstance()->getRunningScene();
    if (running && running->getPhysicsWorld()) running->getPhysicsWorld()->setGravity(Vec2(tilt * 1400, -600));
}

void minigame_6_main::onExit() {
    Device::setAccelerometerEnabled(false);
    MinigameLayer::onExit();
}
