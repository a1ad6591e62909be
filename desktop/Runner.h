#pragma once
#include <vector>

#include "Options.h"
#include "Script.h"

// Starts the game as the Android side does and runs its frame loop; returns the exit status.
int runGame(const Options& opts, const std::vector<ScriptStep>& script);
