#pragma once
#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/types.h"
#include "engine/renderer/DrawCommand.h"
#include "engine/renderer/GpuBuffer.h"

namespace engine {
class Renderer;
class Texture2D;
class GLProgram;
}  // namespace engine

namespace ens {

class Cv2 {
public:
    Cv2() { initMembers(); }
    Cv2(float x, float y) {
        initMembers();
        init(x, y);
    }
    void init(float x, float y) {
        m_x = x;
        m_y = y;
    }
    void initMembers() { m_x = m_y = 0; }
    float x() const { return m_x; }
    float y() const { return m_y; }
    void setx(float x) { m_x = x; }
    void sety(float y) { m_y = y; }

private:
    float m_x, m_y;
};

class Cv4 {
public:
    Cv4() { initMembers(); }
    Cv4(float a, float b, float c, float d) {
        initMembers();
        init(a, b, c, d);
    }
    void init(float a, float b, float c, float d) {
        m_v[0] = a;
        m_v[1] = b;
        m_v[2] = c;
        m_v[3] = d;
    }
    void initMembers() { m_v[0] = m_v[1] = m_v[2] = m_v[3] = 0; }
    float r() const { return m_v[0]; }
    float g() const { return m_v[1]; }
    float b() const { return m_v[2]; }
    float a() const { return m_v[3]; }

private:
    float m_v[4];
};

// Three vertex indices, unsigned 16-bit: a mesh holds at most 65,536 vertices.
class CIDTriangle {
public:
    CIDTriangle() {}  // indices unset
    CIDTriangle(uint16_t a, uint16_t b, uint16_t c) {
        initMembers();
        init(a, b, c);
    }
    void init(uint16_t a, uint16_t b, uint16_t c) {
        m_vID[0] = a;
        m_vID[1] = b;
        m_vID[2] = c;
    }
    void initMembers() { m_vID[0] = m_vID[1] = m_vID[2] = 0; }
    uint16_t getvIDByIndex(int index) const {
        assert(index >= 0 && index < 3);
        return m_vID[index];
    }

private:
    uint16_t m_vID[3];
};

static_assert(sizeof(Cv2) == 8 && sizeof(Cv4) == 16 && sizeof(CIDTriangle) == 6, "tightly packed for upload");

// The most vertices 16-bit indices can reach.
constexpr size_t kMaxMeshVertices = 65536;

using Cpolygon = std::vector<engine::Vec2>;

// Four parallel lists: positions (node space), texture coordinates, colours, triangles.
class Cmesh : public engine::Ref {
public:
    std::vector<Cv2> vlist;
    std::vector<Cv2> texCoordList;
    std::vector<Cv4> colorList;
    std::vector<CIDTriangle> IDtriList;
    void clear() {
        vlist.clear();
        texCoordList.clear();
        colorList.clear();
        IDtriList.clear();
    }
};

// A mesh's data kept for the GPU: one buffer per attribute (position at location 0, colour
// at 1, texture coordinate at 2, all floats) and one of 16-bit indices, so one attribute can
// be re-submitted per frame while the others stay. Drawn as indexed triangles through the
// renderer's commands.
class CindexVBO : public engine::Ref {
public:
    using Usage = engine::GpuBuffer::Usage;
    CindexVBO();

    // Submitting an empty list only updates the count; the buffer keeps what it held.
    void submitPos(const std::vector<Cv2>& v, Usage usage);
    void submitTexCoord(const std::vector<Cv2>& v, Usage usage);
    void submitColor(const std::vector<Cv4>& v, Usage usage);
    void submitIndex(const std::vector<CIDTriangle>& v, Usage usage);

    // A command drawing the submitted triangles (count 0 when none were submitted); the caller
    // adds texture, program, blend and transform.
    engine::DrawCommand makeCommand(engine::Primitive mode) const;
    // Draws with the sprite-like state given; nothing when no indices were submitted.
    void draw(engine::Renderer* renderer, engine::Primitive mode, engine::Texture2D* texture,
              engine::GLProgram* program, const engine::BlendFunc& blend, const engine::AffineTransform& transform) const;

    engine::RefPtr<engine::GpuBuffer> posBuffer, texCoordBuffer, indexBuffer, colorBuffer;
    int indexCount = 0;
    int posFloatCount = 0, texCoordFloatCount = 0, colorFloatCount = 0;

private:
    void init_dft() { genBuffers(); }
    void genBuffers();
};

}  // namespace ens
