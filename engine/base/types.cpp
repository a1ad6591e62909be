/*
 * Holds the shared constants of the geometry, colour and blend types and the affine math too long
 * for the header. Transforms treat a point as a row vector, so concat() multiplies this transform
 * by its parent in that order.
 */
#include "engine/base/types.h"

#include <algorithm>

namespace engine {

namespace {
constexpr uint32_t GL_ZERO_ = 0;
constexpr uint32_t GL_ONE_ = 1;
constexpr uint32_t GL_SRC_ALPHA_ = 0x0302;
constexpr uint32_t GL_ONE_MINUS_SRC_ALPHA_ = 0x0303;
}  // namespace

const Vec2 Vec2::ZERO(0, 0);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Size Size::ZERO(0, 0);
const Rect Rect::ZERO(0, 0, 0, 0);
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const AffineTransform AffineTransform::IDENTITY{};

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE_, GL_ONE_MINUS_SRC_ALPHA_};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA_, GL_ONE_MINUS_SRC_ALPHA_};
const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA_, GL_ONE_};
const BlendFunc BlendFunc::DISABLE{GL_ONE_, GL_ZERO_};

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
    AffineTransform r;
    // The child's offset goes through the parent's linear part before the parent's offset is
    // added: tx = 3 under a parent with scale 2 and tx = 10 gives 3 * 2 + 10 = 16.
    r.a = a * p.a + b * p.c;
    r.b = a * p.b + b * p.d;
    r.c = c * p.a + d * p.c;
    r.d = c * p.b + d * p.d;
    r.tx = tx * p.a + ty * p.c + p.tx;
    r.ty = tx * p.b + ty * p.d + p.ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // A singular transform (e.g. scale 0) has no inverse; hand back the identity
    // rather than infinities.
    if (det == 0.0f) return IDENTITY;
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The offset is undone in the scaled space: for scale 2 and tx = 10, det is 4, a becomes 0.5
    // and tx becomes -20 / 4 = -5, so 14 maps back to 2.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Rect rectApplyTransform(const Rect& r, const AffineTransform& t) {
    // Rotation or a negative scale can make any corner the extreme one, so all four are mapped. A
    // quarter turn (a = 0, b = 1, c = -1, d = 0) takes Rect(0, 0, 2, 1) to Rect(-1, 0, 1, 2).
    const Vec2 p[4] = {
        t.apply({r.getMinX(), r.getMinY()}),
        t.apply({r.getMaxX(), r.getMinY()}),
        t.apply({r.getMinX(), r.getMaxY()}),
        t.apply({r.getMaxX(), r.getMaxY()}),
    };
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
