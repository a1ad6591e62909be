#pragma once
#include <string>

namespace engine {

// What the mixer is given may hold. A sound is taken by its content, never its name: a WAV
// (PCM or ADPCM), an Ogg Vorbis stream or an MP3 whose first bytes say so and whose demuxer
// (FFmpeg's) agrees; anything else (FLAC, Opus, AIFF, MIDI, trackers, ...) is refused outright.
// Its rate, channels and length, read from the stream and not only from a header (an MP3's or
// Ogg's length is its packets'; a WAV's is bounded by the file's size), must lie within the
// limits: a rate of 1 Hz would make the mixer's converter ask for exabytes, and an effect is
// converted whole.
struct SoundLimits {
    int minRate = 8000, maxRate = 192000;
    int maxChannels = 8;
    double maxSeconds = 600;
};

// The limits of an effect (converted whole: 10 minutes is about 100 MB) and of music (streamed).
extern const SoundLimits kEffectLimits;
extern const SoundLimits kMusicLimits;

// True when the file may go to the mixer; else false with the reason in `why`. Never blocks on
// a FIFO or device; reads at most what the limits allow.
bool checkSoundFile(const std::string& file, const SoundLimits& limits, std::string& why);

}  // namespace engine
