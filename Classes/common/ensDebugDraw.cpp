/*
 * Turns point lists in node space into renderer work for debug views. Lines go out as one draw
 * command with two streams, the positions and a white colour for each, and the command carries the
 * transform. Dots go out as one quad per point, with the transform already applied to the corners.
 */
#include "common/ensDebugDraw.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"

namespace ens {

void drawDebugLines(engine::Renderer* renderer, const engine::AffineTransform& transform, const std::vector<Cv2>& ends,
                    float lineWidth) {
    if (!renderer || ends.size() < 2) return;
    const std::vector<Cv4> white(ends.size(), Cv4(1, 1, 1, 1));
    engine::DrawCommand c;
    c.primitive = engine::Primitive::Lines;
    c.addAttrib({uint8_t(engine::GLProgram::kAttribPosition), 2, engine::AttribType::Float, false,
                 c.addStream({ends.data(), ends.size() * sizeof(Cv2), nullptr}), 0, 0});
    c.addAttrib({uint8_t(engine::GLProgram::kAttribColor), 4, engine::AttribType::Float, false,
                 c.addStream({white.data(), white.size() * sizeof(Cv4), nullptr}), 0, 0});
    // Drops an unpaired last point: 5 ends give 5 / 2 * 2 = 4, so two lines.
    c.count = ends.size() / 2 * 2;
    c.lineWidth = lineWidth;
    c.transform = transform;
    renderer->addCommand(c);
}

void drawDebugDots(engine::Renderer* renderer, const engine::AffineTransform& transform, const std::vector<Cv2>& points,
                   float size) {
    if (!renderer) return;
    const float h = size / 2;
    for (const Cv2& p : points) {
        engine::Quad q;
        auto corner = [&](engine::V2F_C4B_T2F& v, float dx, float dy) {
            // The offset is added before the transform, so a dot scales and turns with the node.
            const engine::Vec2 w = transform.apply(engine::Vec2(p.x() + dx, p.y() + dy));
            v.x = w.x;
            v.y = w.y;
        };
        corner(q.bl, -h, -h);
        corner(q.br, h, -h);
        corner(q.tl, -h, h);
        corner(q.tr, h, h);
        renderer->addQuad(nullptr, nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, q);
    }
}

}  // namespace ens
