#pragma once
#include "engine/renderer/gl/Gles2Backend.h"

namespace engine {

// An offscreen OpenGL ES 2.0 context without any window system: EGL's surfaceless
// platform (drawing into an FBO of the requested size), else the default display with a
// pbuffer surface. Mesa's software rasteriser is enough.
class EglHeadless : public GlContext {
public:
    EglHeadless() = default;
    ~EglHeadless() override;
    EglHeadless(const EglHeadless&) = delete;
    EglHeadless& operator=(const EglHeadless&) = delete;

    bool create(int width, int height);
    // Makes the context current and binds its framebuffer.
    void makeCurrent() override;
    void destroy();
    bool valid() const { return context_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The framebuffer to draw into: an FBO when surfaceless, else 0.
    unsigned framebuffer() const { return fbo_; }

    // Whether a context can be made here; tried once, then cached.
    static bool available();

private:
    bool createSurfaceless(int width, int height);
    bool createPbuffer(int width, int height);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned fbo_ = 0;
    unsigned colorTex_ = 0;
    unsigned stencil_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
