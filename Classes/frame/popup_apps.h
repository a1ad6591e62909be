#pragma once
#include "engine/node/Sprite.h"
#include "frame/PopupLayer.h"

// The multiplication gate before a more-apps store page: a right answer opens the store page
// of app `index`; any answer, or a touch ending outside the panel, closes it.
class popup_apps : public PopupLayer {
public:
    static constexpr const char* kClick = "snd/sfx/pop_small.wav";

    // Holds its own reference (not autoreleased); then setIndex() and show().
    static popup_apps* create();
    ~popup_apps() override;
    void show() override;
    void setIndex(int n) { index = n; }

    void popup_apps_onClickOk(engine::Ref* sender);

    int index = 0;
    engine::Sprite* panel = nullptr;
    int a = 0, b = 0;  // the factors, 2..9

protected:
    friend class PopupLayer;  // make<T>()
    popup_apps() = default;
    bool init() override;
    void onPopupTouchEnded(engine::Touch* touch, engine::Event* event) override;
};
