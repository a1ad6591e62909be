#pragma once
#include "engine/node/Sprite.h"
#include "frame/PopupLayer.h"

namespace engine {
class MenuItemFont;
}

// The grown-ups' multiplication gate: "a X b = ?" with three answers. A right answer does
// what the index says (1: lower the grown-ups' page, 2: the maker's apps page, 3: the
// more-apps page); any answer, or a touch ending outside the panel, closes the gate.
class popup_gate : public PopupLayer {
public:
    static constexpr const char* kClick = "snd/sfx/pop_small.wav";

    // Holds its own reference (not autoreleased); then setIndex() and show().
    static popup_gate* create();
    ~popup_gate() override = default;
    void setIndex(int i) { index = i; }
    void show() override;
    void dismiss() override;

    void popup_gate_onClickOk(engine::Ref* sender);

    int index = 0;
    bool pageOpened = false;  // a right answer lowered the grown-ups' page
    engine::Sprite* panel = nullptr;
    int a = 0, b = 0;  // the factors, 2..9
    engine::MenuItemFont* answers[3] = {nullptr, nullptr, nullptr};  // left, middle, right

protected:
    friend class PopupLayer;  // make<T>()
    popup_gate() = default;
    bool init() override;
    void onPopupTouchEnded(engine::Touch* touch, engine::Event* event) override;
};
