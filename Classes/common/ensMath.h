#pragma once
#include <array>
#include <vector>

#include "common/ensSimpleClasses.h"
#include "engine/base/types.h"

namespace ens {

using engine::Vec2;

Cv2 ccpTov2(const Vec2& p);
Vec2 v2Toccp(const Cv2& v);
// (p.x, p.y, 1, 1) by the column-major 4 x 4 matrix m; its x and y.
Vec2 M4TransV2(const std::array<float, 16>& m, const Vec2& p);

float pow2(float x);
// Uniform in [0, 1): never exactly 1, so a probability of 1 is certain.
float random01();
// The value random01 gives for a draw r of lrand48.
float random01Of(long r);
float randomInRange(float lo, float hi);
bool catchProbability(float p);

Vec2 rotateVector2(const Vec2& v, float angleDeg);
Vec2 rotateVector2(const Vec2& v, float cosA, float sinA);
void __cross(const float* a, const float* b, float* out);
// Cosine and sine of the angle from u to w.
Vec2 calculateCosASinAOfVec1ToVec2(const Vec2& u, const Vec2& w);
// Degrees in (0, 360]; a sine that is not positive gives 360 minus the angle.
float calculateAngleFromCosAndSin(float cosA, float sinA);
// a to the power n >= 0; 0 to the 0 is asserted against; a negative n is refused (logged, NaN).
float nPow(float a, int n);

bool isPointEqual(const Vec2& p, const Vec2& q, float eps);
bool isPointEqual(const Vec2& p, const Vec2& q);
// Signed distance from p to the line a -> b, positive on its left.
float PNDisPointToLine(const Vec2& p, const Vec2& a, const Vec2& b);
// The lines through p along d and through q along e; parallel lines meet at (+inf, +inf).
Vec2 getIntersectPointOfTwoLine(const Vec2& p, const Vec2& d, const Vec2& q, const Vec2& e);
float calculateIncircleR2(const Vec2& a, const Vec2& b, const Vec2& c);
// The triangle moved inwards by d; only the incentre when d reaches the incircle's radius.
std::vector<Vec2> makeTriangleSmaller(Vec2 a, Vec2 b, Vec2 c, float d);
Vec2 getRightNormal(const Vec2& v);
Vec2 getRightVector(const Vec2& a, const Vec2& b);
float calculateTriangleArea(const Vec2& a, const Vec2& b, const Vec2& c);
std::vector<Vec2> calculateTangentPointsOfPointToCircle(const Vec2& centre, float r, const Vec2& point);
Cpolygon makeRegularPolygon(int r, int n);
Cpolygon makeRectPolygon(float a, float b);

}  // namespace ens
