/*
 * Small value types for points, sizes, rectangles, colours, affine transforms and blend factors,
 * copied freely and owning nothing. Rect is built from Vec2 and Size, and AffineTransform maps a
 * Vec2 directly and a Rect through rectApplyTransform(). Default construction gives a usable
 * neutral value: zero geometry, opaque white, the identity transform and premultiplied blending.
 * Nothing here clamps or validates its input.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor is not checked; the components then become infinite or NaN.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison without a tolerance, as in the other types here: values that differ only by
    // rounding are unequal, and a NaN component makes a vector unequal even to itself.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};

// The origin is the minimum corner only while width and height are not negative. With a negative
// width getMaxX() lies below getMinX(), and containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }
    bool containsPoint(const Vec2& p) const {
        // All four edges belong to the rectangle: Rect(0, 0, 10, 10) contains (10, 10). A point on
        // the border between two adjoining rectangles is therefore inside both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. Touching edges leave no gap, so Rect(0,
        // 0, 10, 10) and Rect(10, 0, 5, 5) intersect.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    static const Rect ZERO;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Floating-point components where 1 is the default for each; values outside 0 to 1 are stored as
// given.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    Color4F() = default;
    Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
    // These defaults are the identity, and the IDENTITY constant is built from them, so changing
    // one changes both.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform concat(const AffineTransform& parent) const;  // this, then parent
    AffineTransform inverse() const;
    static const AffineTransform IDENTITY;
};

// Gives the axis-aligned box around the transformed corners. Under rotation the box is larger than
// the shape itself, so applying the inverse to the result does not bring back the original
// rectangle.
Rect rectApplyTransform(const Rect& r, const AffineTransform& t);

// Blend factors as GL enums so nodes can set any GL pair.
struct BlendFunc {
    // These defaults match ALPHA_PREMULTIPLIED and must stay in step with it. The source colour is
    // added unscaled, because its alpha is already multiplied in.
    uint32_t src = 0x0001;  // GL_ONE (premultiplied)
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    // For colours not yet multiplied by their alpha: the blend does it. Used on premultiplied
    // colours it would apply alpha twice and darken soft edges.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
    static const BlendFunc DISABLE;                  // ONE, ZERO
};

}  // namespace engine
