#pragma once
#include <string>

namespace ens {

// Decimal text of n.
std::string numberToStr(int n);
// x with fracDigits digits after the point, cut (not rounded); a whole x without a point.
// A fractional x needs fracDigits >= 1. Infinities and NaN give "inf", "-inf", "nan".
std::string valueToStr(float x, int fracDigits);

}  // namespace ens
