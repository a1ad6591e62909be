#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../desktop/Script.h"
#include "../../desktop/ScriptPlayer.h"
#include "harness/GameHarness.h"

// Plays a script of the desktop program into the harness, its times counted from now, a
// frame at a time until its last step has been played; fails with the reader's message when
// the script is refused.
inline ::testing::AssertionResult playScript(GameHarness& h, const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parseScript(text, steps, error)) return ::testing::AssertionFailure() << error;
    ScriptPlayer player(steps);
    const double start = h.time();
    const double last = steps.empty() ? 0 : steps.back().at;
    while (h.time() - start < last + 1.5 / 60) {
        if (!player.apply(h.time() - start)) break;
        h.frames(1);
    }
    return ::testing::AssertionSuccess();
}
