#pragma once
#include "engine/base/RefPtr.h"
#include <string>

#include "frame/PopupLayer.h"

namespace engine {
class LWFNode;
class MenuItemImage;
class Sprite;
}  // namespace engine

// A picture sheet with a close button; with pauseFlag 1 it stops the frame loop 0.5 s after showing.
class popup_info : public PopupLayer {
public:
    static popup_info* create();
    ~popup_info() override;

    void show() override;
    void dismiss() override;  // restarts the frame loop and the music first
    void setIndex(int i) { index = i; }
    void popup_info_onClickOk(engine::Ref* sender);
    void pausegame();

    std::string picturePath;
    std::string moviePath;  // empty: no movie
    int pauseFlag = 0;      // 1: freeze the game once shown

protected:
    friend class PopupLayer;  // make<T>()
    popup_info() = default;
    bool init() override;

private:
    int index = 0;
    engine::RefPtr<engine::MenuItemImage> closeItem;  // retained until shown
    engine::Sprite* panel = nullptr;
    engine::LWFNode* movie = nullptr;
};
