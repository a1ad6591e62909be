#pragma once
#include "engine/base/RefPtr.h"
#include <string>

#include "frame/PopupLayer.h"
#include "frame/popup_message_Delegate.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// A question with an OK and a NO button, reported to the delegate with the index.
class popup_message : public PopupLayer {
public:
    static popup_message* create();
    ~popup_message() override;

    void show() override;
    void setIndex(int i) { index = i; }
    int getIndex() const { return index; }
    void setMesasge(const std::string& text);
    void setDelegate(popup_message_Delegate* d) { delegate = d; }

    void popup_message_onClickOk(engine::Ref* sender);
    void popup_message_onClickCancel(engine::Ref* sender);

protected:
    friend class PopupLayer;  // make<T>()
    popup_message() = default;
    bool init() override;

private:
    int index = 0;
    popup_message_Delegate* delegate = nullptr;
    std::string message;
    bool hasMessage = false;
    engine::Label* messageLabel = nullptr;
    engine::RefPtr<engine::MenuItemImage> okItem;  // retained until shown
    engine::RefPtr<engine::MenuItemImage> noItem;
    engine::Sprite* panel = nullptr;
};
