/*
 * Declares a one-button message popup whose text must be set between create() and show(), because
 * show() reads it once while building the panel.
 */
#pragma once
#include "engine/base/RefPtr.h"
#include <string>

#include "frame/PopupLayer.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

// A message with one OK button that closes it.
class popup_alert : public PopupLayer {
public:
    static popup_alert* create();
    ~popup_alert() override;

    void show() override;
    void setIndex(int i) { index = i; }
    void setMesasge(const std::string& text);
    void popup_alert_onClickOk(engine::Ref* sender);

protected:
    friend class PopupLayer;  // make<T>()
    popup_alert() = default;
    bool init() override;

private:
    int index = 0;
    std::string message;
    // Set by setMesasge() even for an empty string, so it tells "no text given" from "empty text
    // given".
    bool hasMessage = false;
    engine::Label* messageLabel = nullptr;
    engine::RefPtr<engine::MenuItemImage> okItem;  // retained until shown
    engine::Sprite* panel = nullptr;
};
