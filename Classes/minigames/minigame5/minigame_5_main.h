#pragma once
#include <vector>

#include "engine/physics/PhysicsContact.h"
#include "minigames/MinigameLayer.h"

class minigame_5_cha;

// Minigame 5, the catching pots: pots fall one by one, the boy walks toward the held half
// of the screen and catches them on his head; seven caught pots end the game.
class minigame_5_main : public MinigameLayer<minigame_5_main> {
public:
    static constexpr const char* kName = "minigame_5_main";
    static constexpr int kNumber = 5;
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPhysics = true;
    static constexpr float kGravityY = -200;
    static constexpr int kBoyTag = 100, kPotTag = 200, kFloorTag = 300;

    static minigame_5_main* sharedminigame_5_main() { return liveInstance(); }
    void onEnter() override;
    void onExit() override;

    // One pot at the top edge; the next one 3.5 s later unless spawning has stopped.
    void createPot();
    // The catch rule; every contact proceeds.
    bool onContactBegin(engine::PhysicsContact& contact);
    void playVoice();
    void CheckSuccess();
    void clearGame();
    // A star burst; the first start makes seven, 0.4 s apart.
    void playParticle();
    // A touch mark at effectPoint, again every 0.2 s while a finger is down.
    void setTouchEffect();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // Cancelled fingers end the walk and the marks as a lift does.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override {
        onTouchesEnded(touches, event);
    }

    const engine::Size& visibleSize = size;
    int walkDirection = 0;  // 0 standing, 1 left, 2 right
    bool isTouching = false;
    engine::Vec2 effectPoint;
    minigame_5_cha* boy = nullptr;  // a child
    int potCount = 0;
    int clearPoint = 0;  // pots counted as caught now
    bool isSpawnStopped = false;
    int particleCount = 0;
    unsigned voiceId = 0;
    int voiceCount = 0;
    bool isSuccessScheduled = false;  // the success comes once, however often the count reaches seven

protected:
    void startVoice() override;  // the preloads
    void createBG() override;

private:
    friend class SceneLayer<minigame_5_main>;
    minigame_5_main() = default;
    template <class F>
    static void forEachEffect(F fn);
    // `direction` from a touch at x, with its voice when the walk changes that way.
    void walkToward(float x);
};
