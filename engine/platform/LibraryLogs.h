#pragma once

namespace engine {

// Sends the lines of the libraries that log on their own into the engine's log, each with
// its level: FFmpeg's av_log (up to FFmpeg's own level, info unless changed) and SDL's log
// (warnings and errors of every category; the mixer logs through it). Nothing of theirs is
// printed by them any more. Call it again after SDL_Quit, which puts back SDL's priorities.
void routeLibraryLogs();

}  // namespace engine
