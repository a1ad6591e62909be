/*
 * Makes an OpenGL ES 2.0 context that needs no window, and restores the caller's context after
 * tearing it down. create() drops any earlier context, tries the surfaceless platform and then a
 * pbuffer on the default display; the members are filled in when one of them has fully succeeded.
 * From then on context_ marks the object as valid, and surface_ stays null on the surfaceless
 * path. Success leaves the new context current on the calling thread.
 */
#include "engine/platform/EglHeadless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/base/log.h"

namespace engine {

namespace {

// Looks for a whole word in a space-separated list, since one extension name may begin another:
// "EGL_KHR_image" is first met inside "EGL_KHR_image_base", where the next character is '_', so
// the search moves on 13 characters to find a separate entry. A null list, which EGL returns when
// the query is unsupported, has no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// The sizes are minimums. EGL_SURFACE_TYPE is a bit mask, so a `surfaceType` of 0 demands no kind
// of surface.
EGLConfig chooseConfig(EGLDisplay dpy, EGLint surfaceType) {
    const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                            EGL_SURFACE_TYPE, surfaceType,
                            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(dpy, attrs, &cfg, 1, &n) || n < 1) return nullptr;
    return cfg;
}

EGLContext makeContext(EGLDisplay dpy, EGLConfig cfg) {
    // Without the version attribute EGL would make an ES 1 context.
    const EGLint attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return EGL_NO_CONTEXT;
    return eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, attrs);
}

}  // namespace

EglHeadless::~EglHeadless() { destroy(); }

bool EglHeadless::create(int width, int height) {
    destroy();
    if (width <= 0 || height <= 0) return false;
    if (createSurfaceless() || createPbuffer(width, height)) {
        width_ = width;
        height_ = height;
        return true;
    }
    return false;
}

bool EglHeadless::createSurfaceless() {
    // Querying EGL_NO_DISPLAY gives the client extensions, which must be known before a platform
    // display is asked for.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExt, "EGL_MESA_platform_surfaceless") || !hasExtension(clientExt, "EGL_EXT_platform_base"))
        return false;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return false;
    if (!hasExtension(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) return false;
    EGLConfig cfg = chooseConfig(dpy, EGL_PBUFFER_BIT);
    // A surfaceless display may offer no pbuffer configs; none is needed here, as the context is
    // made current without a surface.
    if (!cfg) cfg = chooseConfig(dpy, 0);
    if (!cfg) return false;
    EGLContext ctx = makeContext(dpy, cfg);
    if (ctx == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(dpy, ctx);
        return false;
    }
    display_ = dpy;
    context_ = ctx;
    return true;
}

bool EglHeadless::createPbuffer(int width, int height) {
    EGLDisplay dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return false;
    EGLConfig cfg = chooseConfig(dpy, EGL_PBUFFER_BIT);
    if (!cfg) return false;
    const EGLint pbAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surf = eglCreatePbufferSurface(dpy, cfg, pbAttrs);
    if (surf == EGL_NO_SURFACE) return false;
    EGLContext ctx = makeContext(dpy, cfg);
    // The context may have been made and still fail to become current, so both it and the surface
    // are given back here.
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, surf, surf, ctx)) {
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
        eglDestroySurface(dpy, surf);
        return false;
    }
    display_ = dpy;
    context_ = ctx;
    surface_ = surf;
    return true;
}

void EglHeadless::makeCurrent() {
    if (!context_) return;
    EGLSurface s = surface_ ? EGLSurface(surface_) : EGL_NO_SURFACE;
    eglMakeCurrent(EGLDisplay(display_), s, s, EGLContext(context_));
}

void EglHeadless::destroy() {
    if (!context_) return;
    // Whatever other context was current stays current afterwards.
    const EGLContext prevCtx = eglGetCurrentContext();
    const EGLDisplay prevDpy = eglGetCurrentDisplay();
    const EGLSurface prevDraw = eglGetCurrentSurface(EGL_DRAW), prevRead = eglGetCurrentSurface(EGL_READ);
    EGLDisplay dpy = EGLDisplay(display_);
    // EGL puts off destroying a context or surface that is still current, so ours is released
    // first.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, EGLContext(context_));
    // If our own context was the current one, there is nothing to go back to and the thread is
    // left without a context.
    if (prevCtx != EGL_NO_CONTEXT && prevCtx != EGLContext(context_))
        eglMakeCurrent(prevDpy, prevDraw, prevRead, prevCtx);
    if (surface_) eglDestroySurface(dpy, EGLSurface(surface_));
    // The display stays initialised: other contexts of this process may share it.
    display_ = context_ = surface_ = nullptr;
    width_ = height_ = 0;
}

bool EglHeadless::available() {
    static const bool ok = [] {
        // Saved here as well as in destroy(): create() makes the probe current, so destroy() sees
        // the probe, not the caller's context, as the previous one.
        const EGLContext prevCtx = eglGetCurrentContext();
        const EGLDisplay prevDpy = eglGetCurrentDisplay();
        const EGLSurface prevDraw = eglGetCurrentSurface(EGL_DRAW), prevRead = eglGetCurrentSurface(EGL_READ);
        EglHeadless probe;
        const bool made = probe.create(4, 4);
        probe.destroy();
        if (prevCtx != EGL_NO_CONTEXT) eglMakeCurrent(prevDpy, prevDraw, prevRead, prevCtx);
        if (!made) log("EglHeadless: no offscreen GLES2 context on this machine");
        return made;
    }();
    return ok;
}

}  // namespace engine
