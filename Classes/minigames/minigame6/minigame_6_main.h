#pragma once
#include <vector>

#include "engine/physics/PhysicsContact.h"
#include "engine/platform/Device.h"
#include "minigames/MinigameLayer.h"

class minigame_6_obj;
class minigame_6_part;

// Minigame 6, the fitting shapes: six shapes fall inside a wall round the screen; each one
// dropped on an empty silhouette of its kind fills it; six fills start a new round.
class minigame_6_main : public MinigameLayer<minigame_6_main> {
public:
    static constexpr const char* kName = "minigame_6_main";
    static constexpr int kNumber = 6;
    static constexpr bool kMusicFirst = true;
    static constexpr bool kPhysics = true;
    static constexpr float kGravityY = -600;
    static constexpr int kShapeTag = 100;
    // The wall round the visible rectangle, outside it. A shape's corner moves at most twice
    // the speed bound a step (sliding and turning), 80 points: half this wall stops it.
    static constexpr float kWallThickness = 200;

    static minigame_6_main* sharedminigame_6_main() { return liveInstance(); }
    void onExit() override;

    void createObj();
    // One silhouette filled: the held shape goes; the sixth ends the round.
    void rightPuzzle();
    // The next round: new silhouettes and shapes.
    void clearGame();
    // Counts timerTicks every 0.01 s.
    void startGame();
    void updateTimer(float dt);
    bool onContactBegin(engine::PhysicsContact& contact);
    // Tilting: the running scene's gravity leans with the low-passed x of the reading.
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    const engine::Size& visibleSize = size;
    int heldKind = 0;
    bool isHolding = false;
    minigame_6_obj* heldShape = nullptr;  // the shape picked up last; the scene graph owns it
    int fillCount = 0;
    int timerTicks = 0;
    std::vector<minigame_6_part*> slots;  // children, in table order

protected:
    void createBG() override;

private:
    friend class SceneLayer<minigame_6_main>;
    minigame_6_main() = default;
    void createSlots();
};
