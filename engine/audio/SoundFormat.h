#pragma once
#include <string>

namespace engine {

// What the mixer is given may hold: a WAV's or an Ogg Vorbis stream's rate, channels and
// length are read from the file's headers and checked before the mixer converts it (a rate
// of 1 Hz would make the converter ask for exabytes). Other formats pass unchecked.
struct SoundLimits {
    int minRate = 8000, maxRate = 192000;
    int maxChannels = 8;
    double maxSeconds = 600;
};

// True when the file may go to the mixer; else false with the reason in `why`.
bool checkSoundFile(const std::string& file, const SoundLimits& limits, std::string& why);

}  // namespace engine
