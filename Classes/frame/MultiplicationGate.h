#pragma once
#include "engine/base/types.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

// The layout the multiplication gates share: a veiled panel with "a X b = ?" over three
// answers, one of them a x b. Which items answer, and what an answer does, is each gate's own.
class MultiplicationGate {
public:
    static constexpr const char* kFont = "Arial";  // question and answers
    static constexpr int kFontSize = 60;

    // On the gate: a black veil at opacity 180 (z 1), then the panel picture for the
    // "language" setting at the window centre (z 5).
    static engine::Sprite* addPanel(engine::Node* gate);
    // a, then b: 2..9 each.
    static void drawFactors(int& a, int& b);
    // The question on the panel (z 10): centred in a box the panel's size, at (pw/2, 180).
    // Its colour is left to the caller.
    static engine::Label* addQuestion(engine::Sprite* panel, int a, int b);
    // Draws the slot of the right answer (0..2), then fills the answers left to right.
    static void drawAnswers(int a, int b, int answers[3]);
    // Where answer i (0 left, 1 middle, 2 right) stands on the panel.
    static engine::Vec2 answerPosition(const engine::Sprite* panel, int i);
};
