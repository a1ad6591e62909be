#pragma once
#include "engine/base/RefPtr.h"
#include "frame/PopupLayer.h"

namespace engine {
class MenuItemImage;
class Sprite;
}  // namespace engine

// A grown-ups' information card (chosen by the index) with a close button.
class popup_applink : public PopupLayer {
public:
    static popup_applink* create();
    ~popup_applink() override;

    void show() override;
    void dismiss() override;  // clicks first
    void setIndex(int i) { index = i; }
    void popup_datepicker_onClickCancel(engine::Ref* sender);

protected:
    friend class PopupLayer;  // make<T>()
    popup_applink() = default;
    bool init() override;

private:
    int index = 0;
    engine::RefPtr<engine::MenuItemImage> closeItem;  // retained until shown
    engine::Sprite* panel = nullptr;
};
