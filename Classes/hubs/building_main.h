#pragma once
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "frame/SceneLayer.h"

class building_boy;
class building_cart;
class building_made;
class index_char;

namespace engine {
class Animate;
}

// The street hub in front of the restaurant: the boy, the cart and the maid behind the
// door, the waiter in a window, the door that can be knocked on, two sliding shutters, and
// the delivery truck (game 3) and the fire truck taking turns in the street. It plays its
// own music and, in Christmas mode, dresses the building and lets snow fall.
class building_main : public SceneLayer<building_main> {
public:
    // a layer that never took the stage never ran its exit step
    ~building_main() override;
    static constexpr const char* kName = "building_main";
    static constexpr const char* kOwner = "index_page";
    static constexpr bool kMultiTouch = true;
    static constexpr SceneKeys kKeys = SceneKeys::Own;
    static constexpr SceneMusic kMusic = SceneMusic::Own;
    static constexpr float kMusicVolume = 0.1f;
    static constexpr bool kPurgeSpriteFrames = true;

    // Traffic: a truck at 15 + 45k s, a fire truck 25 s after each truck, and the next
    // truck 20 s after that.
    static constexpr float kFirstTruck = 15;
    static constexpr float kTruckToFire = 25;
    static constexpr float kFireToTruck = 20;
    static constexpr float kTruckCrossing = 9;
    static constexpr float kFireCrossing = 6;
    static constexpr float kCrossingDistance = 3000;
    static constexpr float kSnowInterval = 1.0f;
    static constexpr float kSnowTop = 900;
    // A flake sways 50 screen points left and back again, 1.5 s each way.
    static constexpr float kSnowSway = 50;
    static constexpr float kSnowSwayTime = 1.5f;
    // The door: it opens 1 s after a knock and starts closing 3 s after opening.
    static constexpr float kKnockToOpen = 1;
    static constexpr float kOpenToClose = 3;
    // A shutter slides 70 points out of its window, stays 1.5 s, and slides back.
    static constexpr float kShutterSlide = 70;
    static constexpr float kShutterMove = 0.15f;
    static constexpr float kShutterHold = 1.5f;

    static building_main* sharedbuilding_main() { return liveInstance(); }

    void createBG() override;
    void CreateTruck();
    void CreateFireTruck();
    void createSnow(float dt);
    void openDoor();
    void CloseDoor();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) override {}
    void onTouchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) override {}
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;

    void callbackMade1(engine::Ref* sender);
    void callbackMade2(engine::Ref* sender);
    void callbackClose(engine::Ref* sender) override;
    void callbackMove(engine::Ref* sender);
    void callbackBook(engine::Ref* sender);

    // Where each shutter rests; its out place is kShutterSlide to the left.
    engine::Vec2 shutterRest(int n) const;

    // Not owned: the scene graph owns every node.
    building_boy* boy = nullptr;
    building_cart* cart = nullptr;
    engine::RefPtr<engine::Animate> doorAnimation;  // held from createBG until onExit
    engine::Sprite* door = nullptr;
    building_made* maid = nullptr;
    index_char* waiter = nullptr;
    engine::Sprite* shutter1 = nullptr;  // the lower window's
    engine::Sprite* shutter2 = nullptr;  // the upper window's
    bool isDoorBusy = false;             // from an accepted knock until the door starts closing
    unsigned voiceId = 0;                // the last voice of the door or a shutter

protected:
    void startOwnMusic() override;
    bool setup() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<building_main>;
    building_main() = default;
    void addPicture(const char* path, const engine::Vec2& pos, int z);
    void slideShutter(engine::Sprite* shutter, const engine::Vec2& rest, engine::Sprite* other,
                      const engine::Vec2& otherRest);
};
