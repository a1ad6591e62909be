#pragma once
#include "engine/base/RefPtr.h"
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
    engine::RefPtr<engine::MenuItemImage> playItem;  // retained until shown
    engine::RefPtr<engine::MenuItemImage> preItem;
    engine::RefPtr<engine::MenuItemImage> nextItem;
    engine::Sprite* title = nullptr;
};
