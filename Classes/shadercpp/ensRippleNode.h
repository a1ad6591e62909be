#pragma once
#include <string>

#include "common/ensSimpleClasses.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "shadercpp/ensRippleWave.h"

namespace ens {

// A picture seen through a rippling liquid surface: its grid mesh's texture coordinates
// follow the wave of ripple::CrippleWave, dented by doTouch. Only the mesh is drawn, clipped
// to the sprite's rectangle. Allocate with new, hand to the autorelease pool, then init once
// before it is scheduled, drawn or touched.
class CrippleSprite : public engine::Sprite {
public:
    CrippleSprite() = default;
    ~CrippleSprite() override = default;

    // The picture and the side of one grid cell in points. False (logged, nothing drawn)
    // when the picture would need more vertices than 16-bit indices reach.
    using engine::Sprite::init;
    bool init(const std::string& texturePath, float gridSideLen);
    // At most one wave step per call, at most 45 a second.
    void update(float dt) override;
    void updateOnce();
    // A dent at point (in the parent's space): depth in height units, radius in points.
    void doTouch(const engine::Vec2& point, float depth, float radius);
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    void setDrawDebug(bool on) { m_isDrawDebug = on; }
    bool isDrawDebug() const { return m_isDrawDebug; }
    const ripple::CrippleWave& wave() const { return m_wave; }
    ripple::CrippleWave& wave() { return m_wave; }
    CindexVBO* indexVBO() const { return m_indexVBO; }

private:
    void drawDebug(engine::Renderer* renderer, const engine::AffineTransform& transform);

    engine::RefPtr<CindexVBO> m_indexVBO;
    ripple::CrippleWave m_wave;
    bool m_isDrawDebug = false;
};

}  // namespace ens
