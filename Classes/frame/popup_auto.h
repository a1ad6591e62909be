#pragma once
#include <string>

#include "frame/PopupLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// A message that closes itself 1.2 s after it is shown.
class popup_auto : public PopupLayer {
public:
    static constexpr float kLifetime = 1.2f;

    static popup_auto* create();
    ~popup_auto() override;

    void show() override;
    void setIndex(int i) { index = i; }
    void setMesasge(const std::string& text);

protected:
    friend class PopupLayer;  // make<T>()
    popup_auto() = default;
    bool init() override;

private:
    int index = 0;
    std::string message;
    bool hasMessage = false;
    engine::Label* messageLabel = nullptr;
    engine::Sprite* panel = nullptr;
};
