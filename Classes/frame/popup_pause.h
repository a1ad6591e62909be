#pragma once
#include <string>

#include "frame/PopupLayer.h"
#include "frame/popup_pause_Delegate.h"

namespace engine {
class MenuItemImage;
class Sprite;
}  // namespace engine

// Play, previous and next buttons reported to the delegate with the index; closed by its owner.
class popup_pause : public PopupLayer {
public:
    static popup_pause* create();
    ~popup_pause() override;

    void show() override;
    void setIndex(int i) { index = i; }
    int getIndex() const { return index; }
    void setMesasge(const std::string& text) { message = text; }  // kept, never drawn
    void setDelegate(popup_pause_Delegate* d) { delegate = d; }

    void popup_pause_onClickPlay(engine::Ref* sender);
    void popup_pause_onClickPre(engine::Ref* sender);
    void popup_pause_onClickNext(engine::Ref* sender);

protected:
    friend class PopupLayer;  // make<T>()
    popup_pause() = default;
    bool init() override;

private:
    int index = 0;
    popup_pause_Delegate* delegate = nullptr;
    std::string message;
    engine::MenuItemImage* playItem = nullptr;  // retained until shown
    engine::MenuItemImage* preItem = nullptr;
    engine::MenuItemImage* nextItem = nullptr;
    engine::Sprite* title = nullptr;
};
