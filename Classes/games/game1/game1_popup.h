#pragma once
#include "engine/base/types.h"
#include "frame/PopupLayer.h"

namespace engine {
class Sprite;
}

// Game 1's check popup over the result scene: names the recipe's ingredients one by one,
// strikes each found in the basket (pickedFood) off the check list, and hands the verdict
// to the result scene; a pass also advances the dish and level. It takes every touch and
// has no buttons.
class game1_popup : public PopupLayer {
public:
    static game1_popup* create();
    ~game1_popup() override;

    void show() override;
    // Timed steps of the check.
    void CheckIdx();       // names ingredient checkIndex and looks for it in the basket
    void CheckIdx_line();  // the verdict on it
    void showResult();

    // Width of the strike line over ingredient id's name on the check list (x scale).
    static float strikeScale(int id);

    engine::Sprite* checkList = nullptr;  // not owned: children of the popup
    engine::Sprite* panel = nullptr;
    engine::Size windowSize;
    int checkIndex = 0;
    bool passed = false;
    bool found = false;

protected:
    friend class PopupLayer;  // make<T>()
    game1_popup() = default;
    bool init() override { return initPopup(true); }

private:
    void after(float delay, void (game1_popup::*step)());
};
