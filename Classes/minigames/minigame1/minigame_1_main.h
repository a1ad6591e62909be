#pragma once
#include <vector>

#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"
#include "minigames/MinigameLayer.h"
#include "shadercpp/ensRippleNode.h"

class minigame_1_food;

// Minigame 1, the frying pan. The fire lights at 2 s, the pot, its lid and the oil rise at
// 6 s; a tap on the lid starts eleven heating steps, after which the oil boils for good and
// rounds of four pieces of one food fry in the pan, are stirred about and dragged onto the
// plate. Four plated pieces start the next round 3 s later.
class minigame_1_main : public MinigameLayer<minigame_1_main> {
public:
    static constexpr const char* kName = "minigame_1_main";
    static constexpr int kNumber = 1;
    static constexpr int kBackButtonZ = 9999;  // above the pot lid
    static constexpr bool kMultiTouch = true;
    static constexpr float kMusicVolume = 0.4f;
    static constexpr bool kPhysics = true;
    static constexpr const char* kStartVoice = "snd/suchef/suchef_minigame1_start_%d.mp3";
    static constexpr bool kStopEffectsOnClose = true;

    // Below this visible width the lid, the plate and the plating distance take their
    // narrow-screen values.
    static constexpr float kWideScreen = 1050;
    static constexpr int kHeatSteps = 11;

    static minigame_1_main* sharedminigame_1_main() { return liveInstance(); }

    // Timed steps.
    void setFire();
    void createPot();
    void startHot();  // one heating step; the eleventh boils the oil and brings the food
    void potHot();    // the boil, every 0.15 s for good
    void CreatFood();  // one round of four pieces

    // Plates a piece released near the top-right corner and removes it from the scene.
    void FoodToPlate(minigame_1_food* food);
    // A piece was picked up by the touch touchId: only that touch's end frees the hand again.
    void setTouchFood(minigame_1_food* food, int touchId);
    void clearGame() {}

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // The centre of the pan and the corner the pieces are dragged to.
    engine::Vec2 panCentre() const { return engine::Vec2(size.width / 2, size.height / 2); }
    engine::Vec2 plateCorner() const { return engine::Vec2(size.width, size.height); }
    // A piece released closer than this to the corner is plated.
    float plateRadius() const { return size.width < kWideScreen ? 350.0f : 420.0f; }

    // Children of the layer, not owned here.
    const engine::Size& visibleSize = size;
    engine::LWFNode* fireMovie = nullptr;
    engine::Sprite* potLid = nullptr;
    ens::CrippleSprite* oilRipple = nullptr;
    engine::Sprite* plateSprite = nullptr;
    engine::Node* stirrer = nullptr;  // held by the finger through a grab, parked off screen

    unsigned fryingSoundId = 0;
    int heatTicks = 0;
    int platedCount = 0;
    bool isHolding = false;
    int holdingTouchId = 0;  // the touch holding a piece while isHolding
    bool isStirring = false;  // the stirrer has left its park for the current stroke
    int plateZ = 0;
    bool isPotReady = false;

protected:
    void initState() override { heatTicks = 1000; }
    void createBG() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_1_main>;
    minigame_1_main() = default;
    void tapLid();
    void releaseTouches(const std::vector<engine::Touch*>& touches);
    // The three presses of a heating step or of the boil.
    void pressOil(float depth0, float radius0, float depth1, float radius1, float depth2, float radius2);
};
