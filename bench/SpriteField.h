#pragma once
#include <cstdint>
#include <vector>

#include "engine/image/Image.h"

// The benchmark scene, drawn alike by the engine and by SDL_Renderer: `count` sprites of
// 32 x 32 pixels in a 1024 x 768 frame, sprite i on texture i % textures (consecutive
// sprites differ whenever there is more than one), each sliding back and forth.
struct SpriteField {
    static constexpr int kWidth = 1024, kHeight = 768, kSpriteSize = 32;
    static constexpr float kLegSeconds = 0.5f;  // one way of the back-and-forth

    struct Sprite {
        float x = 0, y = 0;    // centre at the start, design coordinates (origin bottom-left)
        float dx = 0, dy = 0;  // the move of one leg
        int texture = 0;
    };
    std::vector<engine::Image> textures;  // straight alpha
    std::vector<Sprite> sprites;

    SpriteField(int count, int textureCount);
    // Offset from the start at time t: out along (dx, dy), then back, repeated.
    static float leg(float t);
};
