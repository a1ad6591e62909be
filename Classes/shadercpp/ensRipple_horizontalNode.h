#pragma once
#include <string>
#include <vector>

#include "common/ensSimpleClasses.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"

namespace ens {

// A picture whose top edge moves like a liquid surface seen from the side: a row of points
// along the top carries a damped one-dimensional wave, and the picture hangs from them down to
// the bottom edge as a strip of quads. The end points never move; the rest level is the
// picture's height. Allocate with new, set the spacing, init once, then schedule its update.
class Cripple_horizontalNode : public engine::Sprite {
public:
    Cripple_horizontalNode() = default;
    ~Cripple_horizontalNode() override = default;

    // Wanted distance between surface points, in points; init rounds it so that equal
    // segments span the width.
    void setGridSideLen(float len) { m_gridSideLen = len; }
    float getGridSideLen() const { return m_gridSideLen; }

    // Builds the strip over the picture. False (logged, nothing drawn) when the picture's
    // width or the spacing is not a positive number.
    using engine::Sprite::init;
    bool init(const std::string& texturePath);
    void initMesh();
    void updateMesh();
    // One wave step; only the positions are re-uploaded.
    void updateRipple();
    // One step per call; dt is not used.
    void update(float dt) override;
    // Lowers the surface around x (in the parent's space) by depth, fading to 0 at radius.
    void pressAtX(float x, float depth, float radius);
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    void setDrawWire(bool on) { m_isDrawWire = on; }
    bool isDrawWire() const { return m_isDrawWire; }
    const std::vector<engine::Vec2>& pointList() const { return m_pointList; }
    std::vector<engine::Vec2>& pointList() { return m_pointList; }
    const Cmesh* mesh() const { return m_mesh; }
    CindexVBO* indexVBO() const { return m_indexVBO; }

private:
    void drawWire(engine::Renderer* renderer, const engine::AffineTransform& transform);

    std::vector<engine::Vec2> m_pointList;
    std::vector<engine::Vec2> m_pointListStore;
    float m_gridSideLen = 16;
    engine::RefPtr<Cmesh> m_mesh;
    engine::RefPtr<CindexVBO> m_indexVBO;
    bool m_isDrawWire = false;
};

}  // namespace ens
