#pragma once
#include "engine/renderer/gl/Gles2Backend.h"

namespace engine {

// An offscreen OpenGL ES 2.0 context without any window system: EGL's surfaceless
// platform, else the default display with a pbuffer surface of the requested size. It has
// no framebuffer to draw into of its own: a backend made on it brings one. Mesa's software
// rasteriser is enough.
class EglHeadless : public GlContext {
public:
    EglHeadless() = default;
    ~EglHeadless() override;
    EglHeadless(const EglHeadless&) = delete;
    EglHeadless& operator=(const EglHeadless&) = delete;

    bool create(int width, int height);
    void makeCurrent() override;
    void destroy();
    bool valid() const { return context_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Whether a context can be made here; tried once, then cached.
    static bool available();

private:
    bool createSurfaceless();
    bool createPbuffer(int width, int height);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
