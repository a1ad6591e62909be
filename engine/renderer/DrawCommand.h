#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/types.h"
#include "engine/renderer/Uniforms.h"

namespace engine {

class Texture2D;
class GLProgram;
class GpuBuffer;

struct V2F_C4B_T2F {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;  // premultiplied by alpha when the blend expects it
    float u = 0, v = 0;
};

// Four corners: bottom-left, bottom-right, top-left, top-right, in design (world) coordinates.
struct Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

enum class Primitive : uint8_t { Triangles, TriangleStrip, TriangleFan, Lines, LineStrip, LineLoop, Points };
enum class AttribType : uint8_t { Float, UnsignedByte };

// One vertex attribute: where its values lie in one of the command's streams.
struct VertexAttrib {
    uint8_t location = 0;  // GLProgram::kAttribPosition, kAttribColor, kAttribTexCoord or a custom one
    uint8_t components = 2;
    AttribType type = AttribType::Float;
    bool normalized = false;
    uint8_t stream = 0;
    uint16_t stride = 0;  // bytes; 0 = tightly packed
    uint16_t offset = 0;  // bytes from the stream's start
    bool operator==(const VertexAttrib& o) const {
        return location == o.location && components == o.components && type == o.type &&
               normalized == o.normalized && stream == o.stream && stride == o.stride && offset == o.offset;
    }
};

// Vertex data: bytes that live until the command is handed over, or a buffer kept for the GPU.
struct VertexStream {
    const void* data = nullptr;
    size_t bytes = 0;
    GpuBuffer* buffer = nullptr;
};

// Stencil test and update of a draw (GL enum values). Off by default.
struct StencilState {
    bool enabled = false;
    uint32_t func = 0x0207;  // GL_ALWAYS
    int ref = 0;
    uint32_t readMask = 0xff, writeMask = 0xff;
    uint32_t fail = 0x1E00, depthFail = 0x1E00, pass = 0x1E00;  // GL_KEEP
    bool operator==(const StencilState& o) const {
        if (!enabled || !o.enabled) return enabled == o.enabled;
        return func == o.func && ref == o.ref && readMask == o.readMask && writeMask == o.writeMask &&
               fail == o.fail && depthFail == o.depthFail && pass == o.pass;
    }
    bool operator!=(const StencilState& o) const { return !(*this == o); }
};

// Clipping state a command is drawn with: scissor, stencil, colour writes and an alpha
// threshold (fragments with alpha at or below it are dropped; 1 or more = no test; only the
// built-in program honours it).
struct ClipState {
    bool scissor = false;
    Rect scissorRect;  // design coordinates
    StencilState stencil;
    bool colorWrite = true;
    float alphaThreshold = 1;
    bool operator==(const ClipState& o) const {
        return scissor == o.scissor && (!scissor || scissorRect == o.scissorRect) && stencil == o.stencil &&
               colorWrite == o.colorWrite && (alphaThreshold >= 1 ? o.alphaThreshold >= 1 : alphaThreshold == o.alphaThreshold);
    }
    bool operator!=(const ClipState& o) const { return !(*this == o); }
};

// Everything one draw needs: vertex layout and data, indices, primitive, textures, program
// with a copy of its uniform values, blend and clip state. Commands whose keys match may be
// drawn as one. With the built-in program, a command without a colour attribute is drawn in
// opaque white.
struct DrawCommand {
    static constexpr size_t kMaxAttribs = 4, kMaxStreams = 4, kMaxTextures = 4;
    // Where the element indices come from: none (vertices in order), the quad pattern (two
    // triangles per four vertices), 16-bit values that live until the command is handed
    // over, or an index buffer.
    enum class Indices : uint8_t { None, Quads, Span, Buffer };

    Primitive primitive = Primitive::Triangles;
    std::array<VertexAttrib, kMaxAttribs> attribs{};
    uint8_t attribCount = 0;
    std::array<VertexStream, kMaxStreams> streams{};
    uint8_t streamCount = 0;
    Indices indices = Indices::None;
    const uint16_t* indexData = nullptr;
    GpuBuffer* indexBuffer = nullptr;
    size_t first = 0;  // first index (or vertex)
    size_t count = 0;  // indices (or vertices) drawn
    std::array<Texture2D*, kMaxTextures> textures{};  // unit i; textures[0] nullptr: plain white
    GLProgram* program = nullptr;                     // nullptr: the built-in program
    UniformSnapshot uniforms;                         // taken when the command is added
    BlendFunc blend;
    ClipState clip;          // the renderer's at the time the command is added
    AffineTransform transform;  // vertex positions to design coordinates
    float lineWidth = 1;
    // Quad batches: the picture each quad shows (textures[0] may be the page it is packed in);
    // lives until the command is handed over.
    Texture2D* const* quadPictures = nullptr;

    void addAttrib(const VertexAttrib& a) {
        if (attribCount < kMaxAttribs) attribs[attribCount++] = a;
    }
    // Index of the new stream.
    uint8_t addStream(const VertexStream& s) {
        if (streamCount < kMaxStreams) streams[streamCount++] = s;
        return uint8_t(streamCount - 1);
    }
    bool hasAttrib(uint8_t location) const {
        for (size_t i = 0; i < attribCount; ++i)
            if (attribs[i].location == location) return true;
        return false;
    }
    // Quads of the renderer's batch (Indices::Quads over one stream of Quad).
    const Quad* quads() const;
    size_t quadCount() const { return indices == Indices::Quads ? count / 6 : 0; }
    // The state that must match for two commands to be drawn as one.
    bool sameKey(const DrawCommand& o) const;
};

// A command as the null backend keeps it, with copies of its data.
struct DrawRecord {
    DrawRecord() = default;
    explicit DrawRecord(const DrawCommand& c);
    DrawCommand command;                    // its data pointers are not kept
    std::vector<std::vector<uint8_t>> streams;  // bytes of each stream
    std::vector<uint16_t> indexList;        // the indices drawn (empty when none)
    std::vector<Quad> quads;                // for the renderer's quad batches
    std::vector<Texture2D*> pictures;       // the picture of each quad
    Texture2D* texture = nullptr;           // textures[0]
    GLProgram* program = nullptr;
    BlendFunc blend;
    // A uniform's recorded value, or nullptr.
    const UniformValue* uniform(const std::string& name) const;
};

}  // namespace engine
