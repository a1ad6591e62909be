#pragma once
#include <vector>

#include "engine/node/Sprite.h"
#include "frame/PopupLayer.h"

// The grown-ups' swipe gate: two fingers down together, then a swipe of more than 120 points
// in the direction shown. Passing does what the index says (1: lower the grown-ups' page,
// 2: the maker's apps page); lifting a finger first closes the gate.
class popup_guesture : public PopupLayer {
public:
    static constexpr float kSwipeDistance = 120;

    // Holds its own reference (not autoreleased); then setIndex() and show().
    static popup_guesture* create();
    ~popup_guesture() override;
    void setIndex(int i) { index = i; }
    void show() override;
    void dismiss() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    int direction = 0;   // 1 = up, 2 = down
    int touchState = 0;  // 2 after a began event with exactly two touches
    engine::Vec2 firstStart;
    int index = 0;
    engine::Sprite* panel = nullptr;

protected:
    friend class PopupLayer;
    popup_guesture() = default;
    bool init() override;
};
