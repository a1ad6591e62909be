#pragma once
#include "engine/base/types.h"
#include "frame/PopupLayer.h"

namespace engine {
class Sprite;
}

// A sheet dropping in with seven star bursts, without coins, movie or reward.
class popup_timer : public PopupLayer {
public:
    static constexpr int kBursts = 7;

    static popup_timer* create();
    ~popup_timer() override;

    void show() override;
    void setIndex(int i) { index = i; }
    void playParticle();

    engine::Size size;

protected:
    friend class PopupLayer;  // make<T>()
    popup_timer() = default;
    bool init() override;

private:
    int index = 0;
    engine::Sprite* panel = nullptr;
    engine::Sprite* picture = nullptr;
    int burstCount = 0;
};
