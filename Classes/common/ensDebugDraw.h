#pragma once
#include <vector>

#include "common/ensSimpleClasses.h"
#include "engine/base/types.h"

namespace engine {
class Renderer;
}

namespace ens {

// Debug outlines: each pair of points (in node space) is one white line of the given width.
void drawDebugLines(engine::Renderer* renderer, const engine::AffineTransform& transform, const std::vector<Cv2>& ends,
                    float lineWidth);
// A white square dot of side `size` (points) centred on each point (in node space).
void drawDebugDots(engine::Renderer* renderer, const engine::AffineTransform& transform, const std::vector<Cv2>& points,
                   float size);

}  // namespace ens
