#pragma once
#include <string>

#include "frame/SceneLayer.h"

namespace engine {
class FiniteTimeAction;
}

// Game 4's decorating scene: four tabs along the top pick a decoration kind (point, cream,
// base, topping), two arrows step through the pictures of that kind, the cake in the
// middle shows the current choice and the pastry cook now and then comments on it. Go
// hands the four choices to Management and opens the completed cake.
class game4_main : public SceneLayer<game4_main> {
public:
    static constexpr const char* kName = "game4_main";
    static constexpr const char* kOwner = "counter_main";
    static constexpr bool kMultiTouch = true;

    // The tabs, in order.
    enum Kind { Point = 0, Cream = 1, Base = 2, Top = 3 };
    static constexpr int kKinds = 4;
    // How long an arrow step keeps the arrows busy.
    static constexpr float kPointBusy = 0.45f;
    static constexpr float kOtherBusy = 0.35f;

    static game4_main* sharedgame4_main() { return liveInstance(); }

    // Values 1..count(kind).
    static int count(Kind kind);
    // The cake picture, and the caption picture ("_2" form when "language" is 2), of a value.
    static std::string cakePicture(Kind kind, int value);
    static std::string captionPicture(Kind kind, int value);
    // Where the cake picture of a value stands in a w x h scene.
    static engine::Vec2 cakePlace(Kind kind, int value, const engine::Size& visible);
    static int cakeZ(Kind kind);

    // Tab selection by the first touch.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void callbackLeft(engine::Ref* sender);
    void callbackRight(engine::Ref* sender);
    // Go: the choices into Management, then the completed cake.
    void callbackcomplete(engine::Ref* sender);
    void resetiaAni();

    int& value(Kind kind);
    engine::Sprite*& cakeSprite(Kind kind);

    // Not owned: children of the layer.
    engine::Sprite* tabButton[kKinds] = {};
    engine::Sprite* tabSelected[kKinds] = {};
    engine::Sprite* tabLabel[kKinds] = {};
    engine::Sprite* baseSprite = nullptr;
    engine::Sprite* creamSprite = nullptr;
    engine::Sprite* pointSprite = nullptr;
    engine::Sprite* topSprite = nullptr;

    int pointIdx = 1;
    int creamIdx = 1;
    int baseIdx = 1;
    int topIdx = 1;
    int tabIndex = 0;
    bool isAnimating = false;
    unsigned voiceId = 0;  // the last comment voice, 0 before the first

protected:
    void beforeMusic() override;
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<game4_main>;
    game4_main() = default;

    void selectTab(int tab);
    // One arrow step of the current tab's kind.
    void step(bool left);
    void comment(Kind kind, int value, bool left);
    // A new cake picture of the kind's current value at its place, transparent.
    engine::Sprite* addHiddenCakePicture(Kind kind);
    // A copy sharing `of`'s picture at pos that runs `move`, then goes.
    void addSlidingCopy(const engine::Sprite* of, const engine::Vec2& pos, int z, engine::FiniteTimeAction* move);
};
