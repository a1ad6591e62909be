#pragma once
#include "frame/ActorSprite.h"

// The fire truck crossing the street: a tap on it plays a new siren voice, cutting the
// last one short; it never claims the touch and drives on.
class building_firetruck : public ActorSprite {
public:
    static building_firetruck* gameWithName(const char* path, int w, int h) { return build<building_firetruck>(path, w, h); }
    bool createWithName(const char* path, int w, int h);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr int kVoices = 7;  // "snd/building/run_1_L.mp3" .. "run_7_L.mp3"

private:
    friend class ActorSprite;
    building_firetruck() = default;
};
