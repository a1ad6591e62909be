/*
 * Makes the top edge of a picture ripple like the surface of a liquid seen from the side. The
 * picture is cut into vertical strips between evenly spaced surface points, and each step moves
 * only the points' heights, so the strips stretch or shrink while their bottoms stay at 0.
 * m_pointList holds the current surface and m_pointListStore the one before it; a step needs both
 * and then swaps them. init must succeed before there is anything to press, step or draw.
 */
#include "shadercpp/ensRipple_horizontalNode.h"

#include <cassert>
#include <cmath>

#include "common/ensDebugDraw.h"
#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"

namespace ens {

using engine::Vec2;

bool Cripple_horizontalNode::init(const std::string& texturePath) {
    initWithFile(texturePath);  // a missing picture is a placeholder
    const engine::Size size = getContentSize();
    const float w = size.width, h = size.height;
    // A zero width would give 0 / 0 as the spacing; a spacing of 0 or less, no segments.
    if (!(w > 0) || !(m_gridSideLen > 0) || !std::isfinite(w) || !std::isfinite(m_gridSideLen)) {
        engine::log("Cripple_horizontalNode: width %g and spacing %g must be positive, not drawn", double(w),
                    double(m_gridSideLen));
        return false;
    }
    // Rounded up, then the spacing is shrunk to fit: a width of 100 with a spacing of 30 gives 4
    // segments of 25 and 5 points, the last on the right edge.
    const double segments = std::ceil(double(w) / m_gridSideLen);
    // Each segment owns 4 vertices of 16-bit indices.
    if (segments * 4 > double(kMaxMeshVertices)) {
        engine::log("Cripple_horizontalNode: %g segments are more than 16-bit indices reach, not drawn", segments);
        return false;
    }
    const int n = int(segments);
    m_gridSideLen = w / float(n);
    m_pointList.clear();
    for (int k = 0; k <= n; ++k) m_pointList.emplace_back(float(k) * m_gridSideLen, h);
    // Both lists start equal, which means a surface at rest with no speed. They also share the
    // same x values, so swapping them moves points only up and down.
    m_pointListStore = m_pointList;

    auto* mesh = new Cmesh();
    mesh->autorelease();
    m_mesh = mesh;
    auto* vbo = new CindexVBO();
    vbo->autorelease();
    m_indexVBO = vbo;
    initMesh();
    m_indexVBO->submitPos(m_mesh->vlist, CindexVBO::Usage::Static);
    m_indexVBO->submitTexCoord(m_mesh->texCoordList, CindexVBO::Usage::Static);
    m_indexVBO->submitColor(m_mesh->colorList, CindexVBO::Usage::Static);
    m_indexVBO->submitIndex(m_mesh->IDtriList, CindexVBO::Usage::Static);
    return true;
}

void Cripple_horizontalNode::initMesh() {
    if (!m_mesh) return;
    m_mesh->clear();
    const size_t n = m_pointList.size();
    if (n < 2) return;
    const float left = m_pointList.front().x;
    const float span = m_pointList.back().x - left;
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vec2 a = m_pointList[k], b = m_pointList[k + 1];
        // The span is positive here, since init accepts only a positive width and lays the points
        // from left to right.
        const float sa = (a.x - left) / span, sb = (b.x - left) / span;
        const auto i = uint16_t(m_mesh->vlist.size());
        // The order is top left, bottom left, bottom right, top right. Strips share no vertices,
        // so each inner surface point appears twice, and updateMesh relies on this layout.
        m_mesh->vlist.insert(m_mesh->vlist.end(), {Cv2(a.x, a.y), Cv2(a.x, 0), Cv2(b.x, 0), Cv2(b.x, b.y)});
        m_mesh->texCoordList.insert(m_mesh->texCoordList.end(), {Cv2(sa, 0), Cv2(sa, 1), Cv2(sb, 1), Cv2(sb, 0)});
        m_mesh->colorList.insert(m_mesh->colorList.end(), 4, Cv4(1, 1, 1, 1));
        m_mesh->IDtriList.emplace_back(i, uint16_t(i + 1), uint16_t(i + 2));
        m_mesh->IDtriList.emplace_back(i, uint16_t(i + 2), uint16_t(i + 3));
    }
}

void Cripple_horizontalNode::updateMesh() {
    if (!m_mesh) return;
    std::vector<Cv2>& v = m_mesh->vlist;
    for (size_t k = 0; k < m_pointList.size(); ++k) {
        const float y = m_pointList[k].y;
        // Point k is the top left of strip k, at 4k, and the top right of the strip before, at 4k
        // - 1; point 2 sets vertices 8 and 7. The bounds tests leave out the missing strip on
        // either side of the end points.
        if (4 * k < v.size()) v[4 * k].sety(y);
        if (k >= 1 && 4 * k - 1 < v.size()) v[4 * k - 1].sety(y);
    }
}

void Cripple_horizontalNode::updateRipple() {
    if (!m_indexVBO) return;
    const float h = getContentSize().height;
    const size_t n = m_pointList.size();
    // The end points are left out, so they stay at the resting height and waves bounce back from
    // them.
    for (size_t k = 1; k + 1 < n; ++k) {
        const float left = m_pointList[k - 1].y - h, right = m_pointList[k + 1].y - h;
        const float old = m_pointListStore[k].y - h;
        // Heights are taken relative to the resting level h. With neighbours at -4 and 0 and an
        // old value of 0, the point moves to h - 3.8; the factor 0.95 makes the waves die down.
        const float sum = left + right - old;
        m_pointListStore[k].y = float(double(h) + double(sum) * 0.95);
    }
    // The store now holds the newest heights, so the swap makes it current and keeps the former
    // surface for the next step. updateMesh reads m_pointList and has to come after it.
    m_pointList.swap(m_pointListStore);
    updateMesh();
    m_indexVBO->submitPos(m_mesh->vlist, CindexVBO::Usage::Dynamic);
}

// The elapsed time is ignored: each call is one step, so the waves run faster at a higher frame
// rate.
void Cripple_horizontalNode::update(float /*dt*/) { updateRipple(); }

void Cripple_horizontalNode::pressAtX(float x, float depth, float radius) {
    const size_t n = m_pointList.size();
    if (n < 2) return;
    const engine::AffineTransform toParent = getNodeToParentTransform();
    Vec2 leftPoint = toParent.apply(m_pointList.front()), rightPoint = toParent.apply(m_pointList.back());
    // A mirrored node can put the last point on the left in the parent's space.
    if (rightPoint.x < leftPoint.x) std::swap(leftPoint, rightPoint);
    // The strict comparison also turns away a surface that is vertical in the parent, so the slope
    // below does not divide by zero.
    if (!(leftPoint.x < x && x < rightPoint.x)) return;
    assert(leftPoint.x != rightPoint.x);
    // Finds the point of the resting surface line at the parent's x, then takes it back into node
    // space. Converting x alone would go wrong on a rotated node, where the local x depends on y
    // as well.
    const float y = (leftPoint.y - rightPoint.y) / (leftPoint.x - rightPoint.x) * (x - leftPoint.x) + leftPoint.y;
    const float xl = getParentToNodeTransform().apply(Vec2(x, y)).x;
    for (size_t k = 1; k + 1 < n; ++k) {
        const float d = std::fabs(m_pointList[k].x - xl);
        if (!(d <= radius)) continue;
        const float ratio = d / radius;
        const float angle = float(double(ratio) * M_PI);
        // With depth 10 and radius 40, a point at distance 0 drops by 10, one at 20 by 5 and one
        // at 40 by nothing. Both values are in node units, and the dent adds to the wave already
        // there.
        m_pointList[k].y -= (std::cos(angle) + 1) / 2 * depth;
    }
}

void Cripple_horizontalNode::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!m_indexVBO) return;
    if (m_isDrawWire) drawWire(renderer, transform);
    m_indexVBO->draw(renderer, engine::Primitive::Triangles, getTexture(), getGLProgram(), getBlendFunc(), transform);
}

void Cripple_horizontalNode::drawWire(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    std::vector<Cv2> ends, dots;
    // The ends go in as pairs, one pair per line, so each inner point is listed twice.
    for (size_t k = 0; k + 1 < m_pointList.size(); ++k) {
        const Vec2 a = m_pointList[k], b = m_pointList[k + 1];
        ends.insert(ends.end(), {Cv2(a.x, a.y), Cv2(b.x, b.y)});
        dots.insert(dots.end(), {Cv2(a.x, a.y), Cv2(b.x, b.y)});
    }
    drawDebugLines(renderer, transform, ends, 2.0f);
    drawDebugDots(renderer, transform, dots, 4.0f);
}

}  // namespace ens
