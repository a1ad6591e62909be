#pragma once
#include <string>

#include "engine/base/types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// What game 4's scenes share: the language number in voice file names and placed pictures.
namespace game4 {

// 1 when "language" is 1 (Korean), else 0: the last number of a voice file.
int voiceLanguage();

// The picture at `at` on parent, with local z.
engine::Sprite* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& at, int z);

}  // namespace game4
