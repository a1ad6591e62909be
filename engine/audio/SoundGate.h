#pragma once
#include <map>
#include <string>
#include <utility>

namespace engine {

// What stands in front of every audio backend. A game path ("snd/...") becomes a file through
// FileUtils; a missing file is logged once (logMissingOnce); a file is checked by its content
// (SoundFormat.h: the effect or the music limits) before any backend may decode it, and a
// refused one is logged once: "audio: sound PATH refused: WHY" or "audio: music PATH refused:
// WHY". The verdict of a path is kept for the run, so a sound is looked at once.
class SoundGate {
public:
    enum class Use { Effect, Music };
    // The file a backend may decode, or "" when the sound is to be silence.
    const std::string& admit(const std::string& path, Use use);

private:
    std::map<std::pair<int, std::string>, std::string> verdicts_;
};

}  // namespace engine
