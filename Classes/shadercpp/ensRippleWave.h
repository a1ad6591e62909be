#pragma once
#include <vector>

#include "common/ensSimpleClasses.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace ens {
namespace ripple {

// Heights of a grid, one row of floats per vertex row.
class CrippleBuffer : public engine::Ref {
public:
    CrippleBuffer() = default;
    CrippleBuffer& operator=(const CrippleBuffer& o) {
        m_rows = o.m_rows;
        return *this;
    }
    std::vector<std::vector<float>> m_rows;
};

// The ripple without GL: a grid mesh over a w x h picture whose texture coordinates follow a
// two-buffer height-field wave. Rows count from the top edge.
class CrippleWave {
public:
    // The most vertices a grid may have (16-bit indices).
    static constexpr size_t kMaxVertices = kMaxMeshVertices;
    // The wave's step length: at most one step per frame, at most 45 a second.
    static constexpr double kStepSeconds = 1.0 / 45;

    // Builds the grid with cells of side gridSideLen; false (logged, nothing built) when the
    // sizes make no grid or it would need more than kMaxVertices vertices.
    bool build(float width, float height, float gridSideLen);
    bool built() const { return m_mesh != nullptr; }

    // Gathers time; runs one step once a step's length has gathered, dropping the rest.
    // True when it stepped.
    bool advance(float dt);
    // One wave step: new heights into the older buffer, texture coordinates moved, buffers swapped.
    void updateOnce();
    // A dent of the given depth (positive lowers) and radius around (x, y) in the picture's
    // own space (origin bottom-left). The border rows and columns never move.
    void press(float x, float y, float depth, float radius);

    Cmesh* mesh() const { return m_mesh; }
    CrippleBuffer* current() const { return m_curBuffer; }
    CrippleBuffer* previous() const { return m_prevBuffer; }
    const std::vector<Cv2>& baseTexCoords() const { return m_baseTexCoords; }
    int rows() const { return m_nRow; }
    int cols() const { return m_nCol; }
    float gridSideLen() const { return m_gridSideLen; }
    float damping() const { return m_damping; }
    void setDamping(float d) { m_damping = d; }
    float timeAcc() const { return m_timeAcc; }

private:
    engine::RefPtr<Cmesh> m_mesh;
    engine::RefPtr<CrippleBuffer> m_curBuffer, m_prevBuffer;
    float m_width = 0, m_height = 0;
    float m_gridSideLen = 0;
    int m_nRow = 0, m_nCol = 0;
    std::vector<Cv2> m_baseTexCoords;
    float m_damping = 8.0f;
    float m_timeAcc = 0;
};

}  // namespace ripple
}  // namespace ens
