#pragma once
#include <memory>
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

// Draws batches with OpenGL ES 2.0 on the context that is current when it is made.
// The framebuffer bound at construction is the screen (0 for a window, an FBO for a
// surfaceless context). Texture coordinates: v = 0 is the image's first (top) row.
class Gles2Backend : public RenderBackend {
public:
    Gles2Backend();
    ~Gles2Backend() override;

    bool isNull() const override { return false; }
    bool ok() const { return program_ != 0; }
    void activate() override;
    void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) override;
    void drawBatch(const QuadBatch& batch) override;
    void setScissor(bool enabled, const Rect& designRect) override;
    void endFrame() override;
    // The target's design coordinates are its pixels, origin bottom-left; the texture's first
    // row then holds the picture's bottom (draw it with v flipped).
    bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear) override;
    void endTarget() override;
    void textureDestroyed(Texture2D* tex) override;
    // Straight-alpha RGBA, rows top to bottom.
    bool readPixels(Image& out) override;
    bool readTexture(Texture2D* tex, Image& out) override;

    void setClearColor(const Color4F& c) { clearColor_ = c; }
    // The backend then owns the context and destroys it after its own GL objects.
    void adoptContext(std::unique_ptr<GlContext> ctx);

private:
    struct GpuTexture {
        unsigned tex = 0;
        unsigned fbo = 0;
    };
    struct Viewport {
        unsigned fbo = 0;
        int width = 0, height = 0;
        Rect design;
        bool scissor = false;
        Rect scissorRect;
    };

    GpuTexture* prepare(Texture2D* tex);
    bool ensureFbo(GpuTexture& g);
    void apply(const Viewport& v);
    void applyScissor();
    bool readFramebuffer(unsigned fbo, int w, int h, Image& out);
    void releaseAll();

    unsigned program_ = 0;
    int mvpLoc_ = -1, texLoc_ = -1;
    unsigned white_ = 0;
    unsigned vbo_ = 0, ibo_ = 0;
    size_t vboBytes_ = 0;
    Viewport current_;
    std::vector<Viewport> saved_;
    unsigned screenFbo_ = 0;
    Color4F clearColor_{0, 0, 0, 1};
    std::unordered_map<Texture2D*, GpuTexture> textures_;
    std::unique_ptr<GlContext> context_;
};

}  // namespace engine
