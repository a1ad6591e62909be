#pragma once
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/renderer/Renderer.h"

namespace engine {

// A GL context the backend can own (the headless one): made current before the backend
// frees its GL objects, destroyed after them.
class GlContext {
public:
    virtual ~GlContext() = default;
    virtual void makeCurrent() = 0;
};

// Draws commands with OpenGL ES 2.0 on the context that is current when it is made. The
// only place of the program that calls GL. Texture coordinates: v = 0 is the image's first
// (top) row.
class Gles2Backend : public RenderBackend {
public:
    // The framebuffer bound now is the screen (0 for a window).
    Gles2Backend();
    // A screen of its own: a framebuffer of that many pixels with a stencil (offscreen
    // contexts, which have none or one only as large as they were made).
    Gles2Backend(int width, int height);
    ~Gles2Backend() override;

    bool isNull() const override { return false; }
    bool ok() const { return program_.program != 0 && screenOk_; }
    void activate() override;
    void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) override;
    void draw(const DrawCommand& command) override;
    void endFrame() override;
    void finish() override;
    // The target's design coordinates are its pixels, origin bottom-left; the texture's first
    // row then holds the picture's bottom (draw it with v flipped).
    bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear) override;
    void endTarget() override;
    void textureDestroyed(Texture2D* tex) override;
    void bufferDestroyed(GpuBuffer* buffer) override;
    unsigned buildProgram(const std::string& vsh, const std::string& fsh,
                          const std::vector<std::pair<std::string, int>>& attribs) override;
    int uniformLocation(unsigned program, const std::string& name) override;
    void deleteProgram(unsigned program) override;
    // Straight-alpha RGBA, rows top to bottom.
    bool readPixels(Image& out) override;
    bool readTexture(Texture2D* tex, Image& out) override;

    void setClearColor(const Color4F& c) { clearColor_ = c; }

    // The draw state as GL reports it now, to check what is bound against what was asked.
    struct BoundState {
        unsigned framebuffer = 0;
        unsigned colorAttachment = 0;  // the texture the framebuffer draws into, 0 when none
        int viewport[4] = {0, 0, 0, 0};
        unsigned program = 0;
        unsigned textures[DrawCommand::kMaxTextures] = {};  // per unit
        int activeUnit = 0;
        bool blend = false;
        uint32_t blendSrc = 0, blendDst = 0;
        bool scissor = false;
        int scissorBox[4] = {0, 0, 0, 0};
        StencilState stencil;  // enabled as GL has it; its function, masks and operations too
        bool colorWrite[4] = {false, false, false, false};
    };
    BoundState boundState() const;
    // The first `components` values of a uniform of the program in use; empty when it has none.
    std::vector<float> uniformInUse(const std::string& name, size_t components, bool integer) const;
    // The built-in program's object: dropping fragments below a threshold, with vertex colour,
    // or without it.
    unsigned builtInProgram(bool alphaTest, bool colour) const {
        return alphaTest ? alphaTest_.program : colour ? program_.program : plain_.program;
    }
    unsigned screenFramebuffer() const { return screenFbo_; }
    // The backend then owns the context and destroys it after its own GL objects.
    void adoptContext(std::unique_ptr<GlContext> ctx);

private:
    struct GpuTexture {
        unsigned tex = 0;
        unsigned fbo = 0;
        unsigned stencil = 0;  // renderbuffer, made when a clip first draws into the target
    };
    struct Viewport {
        unsigned fbo = 0;
        int width = 0, height = 0;  // the whole surface
        int x = 0, y = 0, boxWidth = 0, boxHeight = 0;  // where the design rectangle is drawn in it
        Rect design;
        GpuTexture* target = nullptr;
    };
    // GL state as last set, so unchanged state is not set again (~0u: unknown).
    struct Cache {
        unsigned program = ~0u;
        unsigned textures[DrawCommand::kMaxTextures] = {~0u, ~0u, ~0u, ~0u};
        uint32_t blendSrc = ~0u, blendDst = ~0u;
        bool scissorKnown = false, scissor = false;
        int scissorBox[4] = {0, 0, 0, 0};
        bool stencilKnown = false;
        StencilState stencil;
        int colorWrite = -1;
        unsigned enabledAttribs = 0;  // bit per location
        float lineWidth = -1;
    };

    void setUp();
    bool makeOwnScreen(int width, int height);
    GpuTexture* prepare(Texture2D* tex);
    bool ensureFbo(GpuTexture& g);
    void apply(const Viewport& v);
    // The design rectangle drawn as large as it fits in the surface, centred: bars where the
    // shapes differ.
    static void fitDesign(int pixelWidth, int pixelHeight, const Rect& design, Viewport& v);
    void prepareClear();
    void applyClip(const ClipState& clip);
    void applyUniforms(unsigned glProgram, GLProgram* program, const UniformSnapshot& values);
    unsigned prepareBuffer(GpuBuffer* buffer);
    // Drawing into the offscreen framebuffer made in place of a window's.
    bool onOwnScreen() const;
    bool ensureStencil();
    bool readFramebuffer(unsigned fbo, int w, int h, Image& out);
    void releaseAll();

    struct BuiltIn {
        unsigned program = 0;
        int mvp = -1, texture = -1, alphaThreshold = -1;
    };
    // with vertex colour, without it, and dropping fragments at or below a threshold
    BuiltIn program_, plain_, alphaTest_;
    unsigned white_ = 0;
    unsigned ibo_ = 0;  // the quad pattern
    unsigned streamVbo_[DrawCommand::kMaxStreams] = {};
    size_t streamBytes_[DrawCommand::kMaxStreams] = {};
    unsigned streamIbo_ = 0;
    size_t streamIboBytes_ = 0;
    size_t quadsPerDraw_ = 0;
    bool screenBgra_ = false, screenStencilAttached_ = false, screenStencilUsed_ = false;
    Cache cache_;
    // Uniform values last passed to each program object.
    std::unordered_map<unsigned, UniformSnapshot> applied_;
    std::unordered_map<unsigned, Renderer::Mat4> mvps_;  // the matrix each program holds
    std::unordered_map<GpuBuffer*, unsigned> buffers_;
    Viewport current_;
    std::vector<Viewport> saved_;
    unsigned screenFbo_ = 0;
    GpuTexture ownScreen_;  // the screen made by the sized constructor
    bool screenOk_ = true;
    Color4F clearColor_{0, 0, 0, 1};
    std::unordered_map<Texture2D*, GpuTexture> textures_;
    std::unique_ptr<GlContext> context_;
};

}  // namespace engine
