/*
 * Keeps a mesh in GPU buffers and turns it into indexed draw commands. The constructor creates the
 * four buffers, the submit functions each upload one list and record its size, and makeCommand
 * refers to the buffers as they stand. Positions, colours, texture coordinates and indices must
 * therefore describe the same vertices by the time of drawing.
 */
#include "common/ensSimpleClasses.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"

namespace ens {

using engine::GpuBuffer;

CindexVBO::CindexVBO() { init_dft(); }

void CindexVBO::genBuffers() {
    // Creates just the buffers still missing; comparing addresses picks out the index buffer,
    // which needs its own kind.
    for (auto* b : {&posBuffer, &texCoordBuffer, &indexBuffer, &colorBuffer})
        if (!*b) b->reset(GpuBuffer::create(b == &indexBuffer ? GpuBuffer::Kind::Index : GpuBuffer::Kind::Vertex));
}

void CindexVBO::submitPos(const std::vector<Cv2>& v, Usage usage) {
    // Counts floats, not points: 3 points give 6.
    posFloatCount = int(2 * v.size());
    if (posFloatCount) posBuffer->setData(v.data(), v.size() * sizeof(Cv2), usage);
}

void CindexVBO::submitTexCoord(const std::vector<Cv2>& v, Usage usage) {
    texCoordFloatCount = int(2 * v.size());
    if (texCoordFloatCount) texCoordBuffer->setData(v.data(), v.size() * sizeof(Cv2), usage);
}

void CindexVBO::submitColor(const std::vector<Cv4>& v, Usage usage) {
    colorFloatCount = int(4 * v.size());
    if (colorFloatCount) colorBuffer->setData(v.data(), v.size() * sizeof(Cv4), usage);
}

void CindexVBO::submitIndex(const std::vector<CIDTriangle>& v, Usage usage) {
    // Three indices per triangle, so 2 triangles give 6; makeCommand draws this many.
    indexCount = int(3 * v.size());
    if (indexCount) indexBuffer->setData(v.data(), v.size() * sizeof(CIDTriangle), usage);
}

engine::DrawCommand CindexVBO::makeCommand(engine::Primitive mode) const {
    using engine::AttribType;
    using engine::GLProgram;
    engine::DrawCommand c;
    c.primitive = mode;
    // The null pointer and zero size go with a buffer as the stream's source; each attribute has
    // its own stream, so its offset is 0.
    c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, c.addStream({nullptr, 0, posBuffer}), 0, 0});
    c.addAttrib({uint8_t(GLProgram::kAttribColor), 4, AttribType::Float, false, c.addStream({nullptr, 0, colorBuffer}), 0, 0});
    c.addAttrib(
        {uint8_t(GLProgram::kAttribTexCoord), 2, AttribType::Float, false, c.addStream({nullptr, 0, texCoordBuffer}), 0, 0});
    c.indices = engine::DrawCommand::Indices::Buffer;
    c.indexBuffer = indexBuffer;
    c.count = size_t(indexCount);
    return c;
}

void CindexVBO::draw(engine::Renderer* renderer, engine::Primitive mode, engine::Texture2D* texture,
                     engine::GLProgram* program, const engine::BlendFunc& blend,
                     const engine::AffineTransform& transform) const {
    if (indexCount == 0 || !renderer) return;
    engine::DrawCommand c = makeCommand(mode);
    c.textures[0] = texture;
    c.program = program;
    c.blend = blend;
    c.transform = transform;
    renderer->addCommand(c);
}

}  // namespace ens
