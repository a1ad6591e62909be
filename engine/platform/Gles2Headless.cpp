/*
 * Builds a GLES2 backend on a new offscreen context, then hands the context over to it.
 */
#include "engine/platform/Gles2Headless.h"

#include "engine/platform/EglHeadless.h"
#include "engine/renderer/gl/Gles2Backend.h"

namespace engine {

std::unique_ptr<RenderBackend> makeHeadlessGlBackend(int width, int height) {
    auto ctx = std::make_unique<EglHeadless>();
    if (!ctx->create(width, height)) return nullptr;
    ctx->makeCurrent();
    auto backend = std::make_unique<Gles2Backend>(width, height);
    // On this return the backend is destroyed before `ctx`, which was declared earlier.
    if (!backend->ok()) return nullptr;
    backend->adoptContext(std::move(ctx));
    return backend;
}

}  // namespace engine
