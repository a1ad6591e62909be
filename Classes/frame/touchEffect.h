#pragma once
#include "engine/node/Sprite.h"

// A tap pop with a ring: grows and fades in, fades out and removes itself after 0.45 s,
// taking the ring with it. It takes no touches.
class touchEffect : public engine::Sprite {
public:
    static touchEffect* gameWithName(const char* path);
    bool createWithName(const char* path);

protected:
    touchEffect() = default;
};
