#pragma once
#include <cstdint>
#include <cstdlib>

#include "engine/image/Image.h"

// Reading a drawn frame back in tests.
namespace framepixels {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The pixel at point (x, y) of a picture read top row first, counted from its bottom left.
inline Rgba pixel(const engine::Image& img, float x, float y) {
    const uint8_t* p = &img.rgba[(size_t(img.height - 1 - int(y)) * img.width + int(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Whether two colours are the same but for rounding (alpha left out).
inline bool same(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 12; }

}  // namespace framepixels
