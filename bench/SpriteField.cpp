/*
 * Builds the same textures and sprites on every run from a fixed seed, and turns a time into the
 * factor by which a drawing loop scales each sprite's move.
 */
#include "SpriteField.h"

#include <cmath>

SpriteField::SpriteField(int count, int textureCount) {
    uint32_t seed = 12345;
    // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and stays below
    // 1.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int t = 0; t < textureCount; ++t) {
        engine::Image img;
        img.width = img.height = kSpriteSize;
        img.rgba.resize(size_t(kSpriteSize) * kSpriteSize * 4);
        const uint8_t r = uint8_t(60 + (t * 53) % 190), g = uint8_t(60 + (t * 97) % 190), b = uint8_t(60 + (t * 31) % 190);
        // A disc with a soft edge, so blending matters.
        for (int y = 0; y < kSpriteSize; ++y)
            for (int x = 0; x < kSpriteSize; ++x) {
                const float cx = x + 0.5f - kSpriteSize / 2.0f, cy = y + 0.5f - kSpriteSize / 2.0f;
                const float d = std::sqrt(cx * cx + cy * cy);
                // Alpha falls from 1 to 0 over the last pixel of the radius: d = 15.25 gives 0.75,
                // stored as 191.
                const float a = std::fmin(1.0f, std::fmax(0.0f, kSpriteSize / 2.0f - d));
                uint8_t* p = &img.rgba[(size_t(y) * kSpriteSize + x) * 4];
                p[0] = r; p[1] = g; p[2] = b; p[3] = uint8_t(std::lround(a * 255));
            }
        textures.push_back(std::move(img));
    }
    for (int i = 0; i < count; ++i) {
        Sprite s;
        s.x = kSpriteSize + next() * (kWidth - 2 * kSpriteSize);
        s.y = kSpriteSize + next() * (kHeight - 2 * kSpriteSize);
        s.dx = (next() - 0.5f) * 120;
        s.dy = (next() - 0.5f) * 120;
        s.texture = textureCount > 0 ? i % textureCount : 0;
        sprites.push_back(s);
    }
}

float SpriteField::leg(float t) {
    // The phase runs from 0 to 2 over both legs: t = 0.75 gives 1.5, so 0.5 on the way back.
    const float phase = std::fmod(t, 2 * kLegSeconds) / kLegSeconds;
    return phase <= 1 ? phase : 2 - phase;
}
