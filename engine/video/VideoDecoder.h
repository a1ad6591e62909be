#pragma once
#include <cstdint>
#include <string>

#include "engine/video/MediaStream.h"

struct AVFrame;
struct SwsContext;

namespace engine {

// Reads the video stream of a media file frame by frame (audio and other streams are
// skipped) and turns frames into RGBA. Runs on the caller's thread.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Widest and tallest picture played: each frame is converted into a buffer of this size.
    static constexpr int kMaxSide = 4096;

    // False (with a reason in error) when the file cannot be opened, has no decodable video
    // or its picture is larger than kMaxSide a side.
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return in_.codec() != nullptr; }
    // The picture size at open; every frame is converted to it, whatever the stream changes to.
    int width() const;
    int height() const;
    // Seconds one frame stays on screen.
    double frameDuration() const { return frameDuration_; }

    // Decodes the next frame; its time in seconds from the start of the stream goes to pts.
    // False at the end of the stream or on a decoding error.
    bool decodeNext(double& pts);
    // The last decoded frame as opaque RGBA (width() * height() * 4 bytes, rows top to bottom).
    bool convert(uint8_t* rgba);
    // Back to the key frame at or before seconds; decodeNext goes on from there.
    bool seek(double seconds);

private:
    bool receive(double& pts);

    MediaStream in_;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
    int width_ = 0, height_ = 0;
    double frameDuration_ = 1.0 / 25;
    double lastPts_ = -1;
    bool haveFrame_ = false;
};

}  // namespace engine
