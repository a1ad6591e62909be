#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/video/MediaStream.h"

struct AVFrame;
struct SwrContext;

namespace engine {

// Reads the sound track of a media file and turns it into interleaved signed 16-bit
// samples at the rate and channel count asked for. Runs on the caller's thread.
class AudioTrack {
public:
    AudioTrack();
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // False (with a reason in error) when the file has no decodable sound track.
    bool open(const std::string& path, int rate, int channels, std::string* error = nullptr);
    void close();
    bool isOpen() const { return in_.codec() != nullptr; }
    // Sound of the next piece of the track, appended to out (whole frames). False once the
    // track has ended (nothing appended).
    bool decodeNext(std::vector<int16_t>& out);
    // Goes on from seconds into the track; what comes before is dropped.
    bool seek(double seconds);

private:
    bool receive(std::vector<int16_t>& out);
    void appendConverted(const uint8_t** data, int inFrames, std::vector<int16_t>& out);
    // Sets the resampler up for frames of this format (a stream may change it between frames).
    bool takeInput(const AVFrame* frame);

    MediaStream in_;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    int rate_ = 44100;
    int channels_ = 2;
    // the format the resampler takes: sample format, rate, channel order, count and mask
    int inFormat_ = -1, inRate_ = 0, inOrder_ = 0, inChannels_ = 0;
    uint64_t inMask_ = 0;
    int64_t skipFrames_ = 0;  // output frames still to drop after a seek
    bool drained_ = false;
};

}  // namespace engine
