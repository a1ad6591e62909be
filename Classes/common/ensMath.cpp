/*
 * Supplies 2-D geometry, random-number and power helpers as free functions on plain values. They
 * keep no state here; only the random ones depend on earlier calls, through the lrand48 sequence.
 * Angles are passed in degrees and turned into radians through kPi, and positive angles run from
 * +x towards +y. The triangle helpers build on each other, with makeTriangleSmaller taking its
 * limit from calculateIncircleR2.
 */
#include "common/ensMath.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/base/log.h"

namespace ens {

namespace {

const double kPi = 3.14159265358979323846;

float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
float crossZ(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }
// A vector without length gives Vec2() instead of a division by zero.
Vec2 normalised(const Vec2& v) {
    const float l = v.length();
    return l > 0 ? v / l : Vec2();
}

}  // namespace

Cv2 ccpTov2(const Vec2& p) { return Cv2(p.x, p.y); }
Vec2 v2Toccp(const Cv2& v) { return Vec2(v.x(), v.y()); }

Vec2 M4TransV2(const std::array<float, 16>& m, const Vec2& p) {
    // The third component is 1, not 0, so the matrix's third column is added to the result as well
    // as the translation in the fourth. There is no division by w.
    const float in[4] = {p.x, p.y, 1, 1};
    float out[2] = {0, 0};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k) out[row] += m[size_t(k * 4 + row)] * in[k];
    return Vec2(out[0], out[1]);
}

float pow2(float x) { return x * x; }

float random01() { return random01Of(lrand48()); }

float random01Of(long r) {
    // lrand48 gives [0, 2^31); rounding to float could still reach 1.
    const float u = float(double(r) / 2147483648.0);
    // The largest draw, 2147483647, divides to just under 1 but rounds to 1.0f as a float; it is
    // replaced by the float next below 1.
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

float randomInRange(float lo, float hi) { return random01() * (hi - lo) + lo; }

// The strict comparison makes p = 0 never succeed, as random01 can return 0.
bool catchProbability(float p) { return random01() < p; }

Vec2 rotateVector2(const Vec2& v, float angleDeg) {
    const float a = float(angleDeg * kPi / 180);
    return rotateVector2(v, std::cos(a), std::sin(a));
}

Vec2 rotateVector2(const Vec2& v, float cosA, float sinA) {
    return Vec2(v.x * cosA - v.y * sinA, v.x * sinA + v.y * cosA);
}

// All three results are computed before the first write, so out may be the same array as a or b.
void __cross(const float* a, const float* b, float* out) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The cosine alone loses the turning direction, so the sine takes its sign from the cross product:
// (1, 0) to (0, 2) gives (0, 1), the reverse (0, -1). Both vectors need a length, since it is the
// divisor.
Vec2 calculateCosASinAOfVec1ToVec2(const Vec2& u, const Vec2& w) {
    const float cosA = dot(u, w) / (u.length() * w.length());
    const float a[3] = {u.x, u.y, 0}, b[3] = {w.x, w.y, 0};
    float c[3];
    __cross(a, b, c);
    const float sign = c[2] > 0 ? 1.0f : (c[2] < 0 ? -1.0f : 0.0f);
    // Rounding can push cosA slightly past 1, which would put a negative number under the root.
    const float s2 = 1 - cosA * cosA;
    return Vec2(cosA, sign * (s2 > 0 ? std::sqrt(s2) : 0.0f));
}

// acos covers only 0 to 180, and the sine picks the half: cosine 0 gives 90 with sine 1 and 270
// with sine -1. Cosine 1 with sine 0 gives 360, not 0.
float calculateAngleFromCosAndSin(float cosA, float sinA) {
    const float c = std::fmax(-1.0f, std::fmin(1.0f, cosA));
    const float angle = float(std::acos(c) / kPi * 180);
    return sinA > 0 ? angle : 360 - angle;
}

float nPow(float a, int n) {
    assert(!(a == 0 && n == 0));
    if (n < 0) {
        engine::log("nPow: negative exponent %d refused", n);
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (n == 0) return 1;
    if (a == 0) return 0;
    if (n == 1) return a;
    if (a == 1) return 1;
    // Squares and multiplies from the highest set bit of n down. For n = 10, binary 1010, r goes
    // a, a^2, a^5, a^10.
    int top = 30;
    while (!(n >> top & 1)) --top;
    float r = a;
    for (int bit = top - 1; bit >= 0; --bit) {
        r *= r;
        if (n >> bit & 1) r *= a;
    }
    return r;
}

bool isPointEqual(const Vec2& p, const Vec2& q, float eps) {
    return std::fabs(p.x - q.x) < eps && std::fabs(p.y - q.y) < eps;
}

bool isPointEqual(const Vec2& p, const Vec2& q) { return p.x == q.x && p.y == q.y; }

float PNDisPointToLine(const Vec2& p, const Vec2& a, const Vec2& b) { return -crossZ(p - a, normalised(b - a)); }

Vec2 getIntersectPointOfTwoLine(const Vec2& p, const Vec2& d, const Vec2& q, const Vec2& e) {
    const float den = -d.x * e.y + e.x * d.y;
    if (den == 0) {
        const float inf = std::numeric_limits<float>::infinity();
        return Vec2(inf, inf);
    }
    const float y = (p.x * d.y * e.y - p.y * d.x * e.y - q.x * e.y * d.y + q.y * e.x * d.y) / den;
    // Takes x from the line with the larger y step, so the divisor is not 0 even if the other line
    // is horizontal; both being horizontal would have made den 0.
    const float x = std::fabs(e.y) > std::fabs(d.y) ? e.x * (y - q.y) / e.y + q.x : d.x * (y - p.y) / d.y + p.x;
    return Vec2(x, y);
}

float calculateIncircleR2(const Vec2& a, const Vec2& b, const Vec2& c) {
    const float la = (a - b).length(), lb = (b - c).length(), lc = (c - a).length();
    const float p = la + lb + lc;
    if (p <= 0) return 0;
    // Heron's formula with the full perimeter p: sides 3, 4 and 5 give 12 * 6 * 4 * 2 / 24^2 = 1.
    // Rounding on a flat triangle can go below 0, hence the clamp.
    const float r2 = p * (lb + lc - la) * (la + lc - lb) * (la + lb - lc) / pow2(2 * p);
    return r2 > 0 ? r2 : 0;
}

std::vector<Vec2> makeTriangleSmaller(Vec2 a, Vec2 b, Vec2 c, float d) {
    const float r2 = calculateIncircleR2(a, b, c);
    const bool toCentre = d * d >= r2;
    if (toCentre) d = std::sqrt(r2);
    const Vec2 v[3] = {a, b, c};
    std::vector<Vec2> out;
    for (int i = 0; i < 3; ++i) {
        const Vec2 e1 = normalised(v[(i + 1) % 3] - v[i]);
        const Vec2 e2 = normalised(v[(i + 2) % 3] - v[i]);
        // h is the squared sine of half the corner's angle, so d / sqrt(h) along the bisector puts
        // the new corner d from both sides. At a right angle h is 0.5, and d = 1 moves the corner
        // by about 1.414.
        float h = (1 - dot(e1, e2)) * 0.5f;
        if (h <= 0) h = 0;
        out.push_back(h > 0 ? v[i] + normalised(e1 + e2) * (d / std::sqrt(h)) : v[i]);
        // With d equal to the incircle's radius each corner would land on the same centre, so one
        // is enough.
        if (toCentre) break;
    }
    return out;
}

Vec2 getRightNormal(const Vec2& v) { return Vec2(v.y, -v.x); }
Vec2 getRightVector(const Vec2& a, const Vec2& b) { return getRightNormal(b - a); }

float calculateTriangleArea(const Vec2& a, const Vec2& b, const Vec2& c) {
    // The absolute value makes the result independent of the winding order.
    return std::fabs(a.x * b.y + b.x * c.y + c.x * a.y - a.x * c.y - b.x * a.y - c.x * b.y) * 0.5f;
}

std::vector<Vec2> calculateTangentPointsOfPointToCircle(const Vec2& centre, float r, const Vec2& point) {
    const float d = (centre - point).length();
    if (d < r) return {};
    if (d == r) return {point, point};
    if (d == 0) return {Vec2(), Vec2()};
    // s and c are the sine and cosine between the line to the centre and a tangent, whose length
    // is d * c: r = 3 and d = 5 give 0.6, 0.8 and length 4.
    const float s = r / d, c = std::sqrt(1 - s * s);
    const Vec2 u = (centre - point) / d;
    return {point + rotateVector2(u, c, s) * (d * c), point + rotateVector2(u, c, -s) * (d * c)};
}

// Corners run counter-clockwise from (r, 0); r = 10 and n = 4 give about (10, 0), (0, 10), (-10,
// 0), (0, -10).
Cpolygon makeRegularPolygon(int r, int n) {
    Cpolygon poly;
    if (n <= 0) return poly;
    const float step = float(360.0 / n);
    for (int i = 0; i < n; ++i) {
        const double t = double(step * float(i)) * kPi / 180;
        poly.push_back(Vec2(float(r * std::cos(t)), float(r * std::sin(t))));
    }
    return poly;
}

// a and b are half extents: 2 and 1 give a rectangle 4 wide and 2 high around the origin.
Cpolygon makeRectPolygon(float a, float b) { return {Vec2(-a, b), Vec2(-a, -b), Vec2(a, -b), Vec2(a, b)}; }

}  // namespace ens
