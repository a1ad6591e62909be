#pragma once
#include "engine/node/Sprite.h"

// A single tap pop: grows to 0.9 while fading in, fades out and removes itself after 0.45 s.
// It takes no touches.
class touchEffect2 : public engine::Sprite {
public:
    static touchEffect2* gameWithName(const char* path);
    bool createWithName(const char* path);

protected:
    touchEffect2() = default;
};
