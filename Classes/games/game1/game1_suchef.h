#pragma once
#include "frame/ActorSprite.h"

namespace engine {
class LWFNode;
}

// Game 1's sous-chef: an invisible box holding his standing movie (`movie`, z 1) and his
// walking movie (`walkMovie`, z 2, hidden at first but already walking), both at the box's
// top-left corner. Standing, writing and walking each loop until a caller plays another
// label. He never reacts to touches.
class game1_suchef : public ActorSprite {
public:
    static constexpr const char* kInstance = "game01_suchef";
    static constexpr const char* kWalkInstance = "game01_s_suchef";
    static constexpr const char* kWalkMovie = "lwf/game_01_suchef_s/game_01_suchef_s.lwf";

    static game1_suchef* gameWithName(const char* path, int w, int h) { return build<game1_suchef>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~game1_suchef() override = default;

    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // Shows the walking movie instead of the standing one, or back.
    void showWalking(bool walking);

    engine::LWFNode* walkMovie = nullptr;  // a child of the box

private:
    friend class ActorSprite;
    game1_suchef() = default;
};
