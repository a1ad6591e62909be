#include "common/ensFunc.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace ens {

std::string numberToStr(int n) {
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%i", n);
    return buf;
}

namespace {

// Whole numbers past an int's range keep all their digits.
std::string wholeToStr(double w) {
    if (w >= -2147483648.0 && w <= 2147483647.0) return numberToStr(int(w));
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%.0f", w);
    return buf;
}

}  // namespace

std::string valueToStr(float x, int fracDigits) {
    if (!std::isfinite(x)) return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");
    if (x == std::floor(x)) return wholeToStr(x);
    const bool negative = x < 0;
    const double a = std::fabs(double(x));
    const double whole = std::floor(a);
    // The digits after the point in 64 bits: at most 18 at once, the rest (beyond a
    // float's precision) are zeros.
    const int exact = fracDigits < 18 ? fracDigits : 18;
    const long long f = exact > 0 ? (long long)std::floor((a - whole) * std::pow(10.0, exact)) : 0;
    const std::string fracText = std::to_string(f);
    const int makeUpZeroCount = exact - int(fracText.size());
    assert(makeUpZeroCount >= 0);
    std::string out = negative ? "-" : "";
    out += wholeToStr(whole);
    out += ".";
    if (makeUpZeroCount > 0) out.append(size_t(makeUpZeroCount), '0');
    out += fracText;
    if (fracDigits > exact) out.append(size_t(fracDigits - exact), '0');
    return out;
}

}  // namespace ens
