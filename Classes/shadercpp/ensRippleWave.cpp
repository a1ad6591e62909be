/*
 * Simulates waves on a grid of heights and turns their slopes into shifted texture coordinates.
 * build lays out the mesh, keeps a copy of the resting coordinates and starts two flat height
 * buffers. press lowers heights in the current buffer; updateOnce, run directly or through
 * advance, computes the next heights from both buffers and swaps them. The outermost rows and
 * columns are skipped by both, so they stay at 0 and each moving vertex has four neighbours.
 */
#include "shadercpp/ensRippleWave.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace ens {
namespace ripple {

namespace {

const double kPi = 3.14159265358979323846;

// A new object owned by the pointer alone.
template <typename T>
engine::RefPtr<T> make() {
    T* p = new T();
    engine::RefPtr<T> owned(p);
    // Gives back the count the object was created with. It must follow the RefPtr's construction,
    // or the object would be destroyed before anything held it.
    p->release();
    return owned;
}

}  // namespace

bool CrippleWave::build(float width, float height, float gridSideLen) {
    // The comparisons are negated so that a NaN fails them too.
    if (!(gridSideLen > 0) || !(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height)) {
        engine::log("CrippleSprite: no grid of %g x %g with cells of %g", width, height, gridSideLen);
        return false;
    }
    // The extra cell makes the grid cover the whole picture: 100 x 60 with cells of 32 gives 4
    // columns and 2 rows, reaching 128 x 64 with 5 x 3 vertices. The counts stay in double until
    // the limit is checked, so a tiny cell cannot overflow an int.
    const double rows = std::floor(height / gridSideLen) + 1, cols = std::floor(width / gridSideLen) + 1;
    if ((rows + 1) * (cols + 1) > double(kMaxVertices)) {
        engine::log("CrippleSprite: a grid of %.0f x %.0f vertices is more than %zu, not drawn", rows + 1, cols + 1,
                    kMaxVertices);
        return false;
    }
    m_width = width;
    m_height = height;
    m_gridSideLen = gridSideLen;
    m_nRow = int(rows);
    m_nCol = int(cols);
    const float L = gridSideLen, W = width, H = height;

    m_mesh = make<Cmesh>();
    const size_t n = size_t(m_nRow + 1) * size_t(m_nCol + 1);
    m_mesh->vlist.reserve(n);
    m_mesh->texCoordList.reserve(n);
    m_mesh->colorList.reserve(n);
    for (int i = 0; i <= m_nRow; ++i)
        for (int j = 0; j <= m_nCol; ++j) {
            // Row 0 lies on the top edge and y falls from there. In a picture 60 high with cells
            // of 32, row 2 is at y = -4 and its texture coordinate is just above 1.
            const float x = L * j, y = H - L * i;
            m_mesh->vlist.push_back(Cv2(x, y));
            m_mesh->texCoordList.push_back(Cv2(W > 0 ? x / W : 0, H > 0 ? 1 - y / H : 0));
            m_mesh->colorList.push_back(Cv4(1, 1, 1, 1));
        }
    for (int i = 0; i < m_nRow; ++i)
        for (int j = 0; j < m_nCol; ++j) {
            // b is the cell's top left vertex and c the one below it. With 4 columns a row has 5
            // vertices, so cell 0 gives triangles 0, 5, 6 and 0, 6, 1.
            const int b = j + (m_nCol + 1) * i, c = b + m_nCol + 1;
            m_mesh->IDtriList.push_back(CIDTriangle(uint16_t(b), uint16_t(c), uint16_t(c + 1)));
            m_mesh->IDtriList.push_back(CIDTriangle(uint16_t(b), uint16_t(c + 1), uint16_t(b + 1)));
        }
    m_baseTexCoords = m_mesh->texCoordList;

    m_curBuffer = make<CrippleBuffer>();
    m_curBuffer->m_rows.assign(size_t(m_nRow + 1), std::vector<float>(size_t(m_nCol + 1), 0.0f));
    m_prevBuffer = make<CrippleBuffer>();
    *m_prevBuffer = *m_curBuffer;
    m_timeAcc = 0;
    return true;
}

bool CrippleWave::advance(float dt) {
    m_timeAcc += dt;
    if (double(m_timeAcc) < kStepSeconds) return false;
    updateOnce();
    // Reset to 0 rather than reduced by a step, so a long frame is not followed by a burst. Frames
    // of 1/60 s step on every second call, 30 times a second.
    m_timeAcc = 0;
    return true;
}

void CrippleWave::updateOnce() {
    if (!built()) return;
    // The default damping of 8 gives 0.4375. A larger value brings k closer to 0.5, where waves
    // would not lose height, so they last longer.
    const float k = float(0.5 - 0.5 / double(m_damping));
    const float t = 0.0009541985f;
    const auto& cur = m_curBuffer->m_rows;
    auto& prev = m_prevBuffer->m_rows;
    std::vector<Cv2>& tex = m_mesh->texCoordList;
    for (int i = 1; i < m_nRow; ++i) {
        const std::vector<float>& above = cur[size_t(i - 1)];
        const std::vector<float>& row = cur[size_t(i)];
        const std::vector<float>& below = cur[size_t(i + 1)];
        std::vector<float>& out = prev[size_t(i)];
        for (int j = 1; j < m_nCol; ++j) {
            const float up = above[size_t(j)], down = below[size_t(j)];
            const float left = row[size_t(j - 1)], right = row[size_t(j + 1)];
            // out still holds the height from two steps back and is overwritten in place. That
            // works because the neighbours are read from the other buffer.
            out[size_t(j)] = (up + down + left + right - 2 * out[size_t(j)]) * k;
            const size_t n = size_t(i) * size_t(m_nCol + 1) + size_t(j);
            const Cv2& o = m_baseTexCoords[n];
            // Crossed on purpose: across follows up - down, down the picture follows left - right.
            tex[n] = Cv2(o.x() + (up - down) * t, o.y() + (left - right) * t);
        }
    }
    std::swap(m_curBuffer, m_prevBuffer);
}

void CrippleWave::press(float px, float py, float depth, float radius) {
    if (!built() || !(radius > 0) || !std::isfinite(px) || !std::isfinite(py) || !std::isfinite(depth)) return;
    const float L = m_gridSideLen, H = m_height, r = radius;
    const float x = px, y = H - py;
    // Bounds the rows and columns the circle can touch. With cells of 10, y = 35 and r = 12, rows
    // 2 to 4 are visited; row 2 is 15 away and the distance test drops it.
    const float rowLo = std::floor((y - r) / L), colLo = std::floor((x - r) / L);
    const float rowHi = std::ceil((y + r) / L) - 1, colHi = std::ceil((x + r) / L) - 1;
    // Clamped in float first: far-off points must not overflow an int.
    const int rowMin = rowLo > 1 ? int(std::min(rowLo, float(m_nRow))) : 1;
    const int colMin = colLo > 1 ? int(std::min(colLo, float(m_nCol))) : 1;
    // A circle wholly outside the grid leaves the minimum above the maximum, so the loops do not
    // run.
    const int rowMax = int(std::max(0.0f, std::min(float(m_nRow - 1), rowHi)));
    const int colMax = int(std::max(0.0f, std::min(float(m_nCol - 1), colHi)));
    auto& cur = m_curBuffer->m_rows;
    for (int i = rowMin; i <= rowMax; ++i)
        for (int j = colMin; j <= colMax; ++j) {
            const Cv2& v = m_mesh->vlist[size_t(i) * size_t(m_nCol + 1) + size_t(j)];
            const float dx = v.x() - x, dy = (H - v.y()) - y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= r) continue;
            const float angle = float(d * kPi / r);
            // A cosine falloff: the full depth at the centre, half of it at r / 2 and nothing at
            // the rim, so the dent has no sharp edge.
            cur[size_t(i)][size_t(j)] -= float(depth * (std::cos(double(angle)) * 0.5 + 0.5));
        }
}

}  // namespace ripple
}  // namespace ens
