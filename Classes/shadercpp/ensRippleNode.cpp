/*
 * Draws a picture on a grid whose texture coordinates wobble, so that it seems to lie under moving
 * liquid. init builds the grid and uploads its data; from then on the vertices stay put and only
 * the texture coordinates are sent again, after a wave step. A touch changes just the heights held
 * in m_wave, so it shows with the next step. The buffer object is made only once the grid has been
 * built, and drawing and uploading test for it first.
 */
#include "shadercpp/ensRippleNode.h"

#include "common/ensMath.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"

namespace ens {

using engine::Renderer;

bool CrippleSprite::init(const std::string& texturePath, float gridSideLen) {
    initWithFile(texturePath);  // a missing picture is a placeholder of the engine's size
    const engine::Size size = getContentSize();
    // Built before the buffer object is made, so a failure here leaves m_indexVBO null and draw
    // has nothing to show.
    if (!m_wave.build(size.width, size.height, gridSideLen)) return false;
    Cmesh* mesh = m_wave.mesh();
    auto* vbo = new CindexVBO();
    vbo->autorelease();
    m_indexVBO = vbo;
    m_indexVBO->submitPos(mesh->vlist, CindexVBO::Usage::Static);
    m_indexVBO->submitTexCoord(mesh->texCoordList, CindexVBO::Usage::Static);
    m_indexVBO->submitColor(mesh->colorList, CindexVBO::Usage::Static);
    m_indexVBO->submitIndex(mesh->IDtriList, CindexVBO::Usage::Static);
    setGLProgram(nullptr);  // the built-in position-texture-colour program
    return true;
}

void CrippleSprite::update(float dt) {
    // advance stands first in the test so that time gathers on each call. The pointer test guards
    // the mesh read, because advance reports a step even when no grid was built.
    if (m_wave.advance(dt) && m_indexVBO) m_indexVBO->submitTexCoord(m_wave.mesh()->texCoordList, CindexVBO::Usage::Dynamic);
}

void CrippleSprite::updateOnce() {
    if (!m_indexVBO) return;
    m_wave.updateOnce();
    m_indexVBO->submitTexCoord(m_wave.mesh()->texCoordList, CindexVBO::Usage::Dynamic);
}

void CrippleSprite::doTouch(const engine::Vec2& point, float depth, float radius) {
    // Only the point is converted. The radius stays in the sprite's own units, so under a scale of
    // 2 a radius of 10 spans 20 in the parent.
    const engine::Vec2 p = getParentToNodeTransform().apply(point);
    m_wave.press(p.x, p.y, depth, radius);
}

void CrippleSprite::draw(Renderer* renderer, const engine::AffineTransform& transform) {
    if (!m_indexVBO) return;
    const engine::Size size = getContentSize();
    // The grid reaches past the right and bottom edges: show only the picture's rectangle.
    renderer->pushScissor(engine::rectApplyTransform(engine::Rect(0, 0, size.width, size.height), transform));
    m_indexVBO->draw(renderer, engine::Primitive::Triangles, getTexture(), getGLProgram(), getBlendFunc(), transform);
    renderer->popScissor();
    // Comes after popScissor, so the outlines of cells past the picture's edges are not clipped
    // away.
    if (m_isDrawDebug) drawDebug(renderer, transform);
}

void CrippleSprite::drawDebug(Renderer* renderer, const engine::AffineTransform& transform) {
    // Each triangle's outline, in design coordinates, as white lines 1 wide.
    const std::array<float, 16> m = {transform.a, transform.b, 0, 0, transform.c, transform.d, 0, 0,
                                     0, 0, 1, 0, transform.tx, transform.ty, 0, 1};
    const Cmesh* mesh = m_wave.mesh();
    std::vector<Cv2> lines;
    // Three edges with two ends each: 2 triangles give 12 points, which make 6 lines.
    lines.reserve(mesh->IDtriList.size() * 6);
    for (const CIDTriangle& t : mesh->IDtriList) {
        Vec2 p[3];
        for (int k = 0; k < 3; ++k) p[k] = M4TransV2(m, v2Toccp(mesh->vlist[t.getvIDByIndex(k)]));
        for (int k = 0; k < 3; ++k) {
            lines.push_back(ccpTov2(p[k]));
            lines.push_back(ccpTov2(p[(k + 1) % 3]));
        }
    }
    const std::vector<Cv4> white(lines.size(), Cv4(1, 1, 1, 1));
    engine::DrawCommand c;
    c.primitive = engine::Primitive::Lines;
    c.addAttrib({uint8_t(engine::GLProgram::kAttribPosition), 2, engine::AttribType::Float, false,
                 c.addStream({lines.data(), lines.size() * sizeof(Cv2), nullptr}), 0, 0});
    c.addAttrib({uint8_t(engine::GLProgram::kAttribColor), 4, engine::AttribType::Float, false,
                 c.addStream({white.data(), white.size() * sizeof(Cv4), nullptr}), 0, 0});
    c.count = lines.size();
    c.lineWidth = 1;
    renderer->addCommand(c);
}

}  // namespace ens
