#pragma once
#include <memory>

#include "engine/renderer/Renderer.h"

namespace engine {

// A GLES2 backend on its own offscreen context of w x h pixels; nullptr when EGL
// cannot give one. The backend owns the context.
std::unique_ptr<RenderBackend> makeHeadlessGlBackend(int width, int height);

}  // namespace engine
