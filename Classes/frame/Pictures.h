#pragma once
#include <string>

#include "engine/base/types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// The picture at `at` on parent, with local z.
engine::Sprite* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& at, int z);
