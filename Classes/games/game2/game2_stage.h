#pragma once
#include "engine/base/types.h"

namespace engine {
class LWFNode;
class Node;
class Sprite;
}  // namespace engine

// What game 2's scenes share: voices, the language numbers in file names, and the stage of
// the intro and the ending (the waiter behind the counter with a picture in front).
namespace game2 {

constexpr const char* kWaiterInstance = "game02_waiter";

// 1 when "language" is 1 (Korean), else 0: the last number of a voice file.
int languageIndex();
// "language" as 0, 1 or 2, for the files that take the raw number.
int languageNumber();

// Formats the file name with a and b and plays it once (pitch 1, pan 0, gain 1); nothing
// stops an earlier voice.
void playVoice(const char* format, int a, int b);

struct WaiterStage {
    engine::LWFNode* waiter = nullptr;  // children of the layer
    engine::Sprite* prop = nullptr;     // hidden
};

// Background, the waiter playing "breath" (back to "breath" after every label), the
// foreground, and `picture` hidden at `at`, on layer of visible size `size`.
WaiterStage buildWaiterStage(engine::Node* layer, const engine::Size& size, const char* picture,
                             const engine::Vec2& at);

}  // namespace game2
