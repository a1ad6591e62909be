#pragma once
#include "engine/base/types.h"
#include "engine/node/Layer.h"
#include "engine/ui/Menu.h"

// The promotion button layers' common part: one image item (same picture for both states)
// in a menu of its own at z 12 that rises from below the bottom edge after a delay.
class PromoButtonLayer : public engine::Layer {
public:
    static constexpr int kMenuZ = 12;
    static constexpr const char* kClick = "snd/sfx/pop_small.wav";

    // Unschedules all callbacks and removes all children.
    void onExit() override;
    // The button's tap handler.
    virtual void callbackapp(engine::Ref* sender) = 0;

    engine::Size visibleSize;                  // W x H, taken at initialisation
    engine::MenuItemImage* button = nullptr;
    engine::Menu* buttonMenu = nullptr;

protected:
    PromoButtonLayer() = default;
    // Layer init, visible size, the button at `position` (menu) with `scale`, and its rise:
    // `delay`, then a move by (0, 210) over 1.0 s, then by (0, -10) over 0.2 s.
    bool initButton(const char* picture, float scale, const engine::Vec2& position, float delay);
    static void playClick();

    template <class T>
    static T* build() {
        T* layer = new T();
        return engine::autoreleasedIf(layer, layer->init());
    }
};
