#pragma once
#include <string>

#include "engine/base/types.h"
#include "frame/PopupLayer.h"

namespace engine {
class Sprite;
}

// The cake photo dropping in over a dark veil; a tap once it rests closes it.
class popup_cake : public PopupLayer {
public:
    static popup_cake* create();
    ~popup_cake() override;

    void show() override;

    std::string photoPath;

protected:
    friend class PopupLayer;  // make<T>()
    popup_cake() = default;
    bool init() override;
    void onPopupTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    engine::Size winSize;
    engine::Sprite* photo = nullptr;
};
