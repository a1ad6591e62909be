#pragma once
#include "engine/base/types.h"
#include "frame/PopupLayer.h"

namespace engine {
class LWFNode;
class Sprite;
}  // namespace engine

// The reward of a won game: 3 coins into "money", the board, the pig, three coin pops and
// seven star bursts. It stays until its scene is replaced.
class popup_result : public PopupLayer {
public:
    static constexpr int kBursts = 7;

    static popup_result* create();
    ~popup_result() override;

    void show() override;
    void playSound();
    void playParticle();
    // Where a star burst goes off: whole points, x in 100..W, y in trunc(H/2 + 100)..trunc(H),
    // drawn from a new Mersenne Twister (also popup_timer's bursts).
    static engine::Vec2 burstPosition(const engine::Size& window);

    engine::Size size;

protected:
    friend class PopupLayer;  // make<T>()
    popup_result() = default;
    bool init() override;

private:
    engine::LWFNode* pigMovie = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Sprite* coins[3] = {nullptr, nullptr, nullptr};
    int burstCount = 0;
};
