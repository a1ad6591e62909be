#pragma once
#include <memory>

#include "engine/renderer/Renderer.h"

namespace engine {

// A GLES2 backend drawing into a framebuffer of its own of w x h pixels on its own
// offscreen context; nullptr when EGL cannot give one. The backend owns the context.
std::unique_ptr<RenderBackend> makeHeadlessGlBackend(int width, int height);

}  // namespace engine
