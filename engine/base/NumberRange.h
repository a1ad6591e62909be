#pragma once
#include <cmath>

namespace engine {

// A number read from a file as an integer of [lo, hi]: false when it is not finite or lies
// outside (the conversion itself would be undefined for values past the integer's range).
template <typename Int>
bool toIntInRange(double v, Int lo, Int hi, Int& out) {
    if (!std::isfinite(v) || v < double(lo) || v > double(hi)) return false;
    out = Int(v);
    return true;
}

// The same, clamped into [lo, hi]; a NaN gives `lo`.
template <typename Int>
Int clampToInt(double v, Int lo, Int hi) {
    if (std::isnan(v) || v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return Int(v);
}

}  // namespace engine
