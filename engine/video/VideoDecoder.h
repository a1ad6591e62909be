#pragma once
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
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

    // False (with a reason in error) when the file cannot be opened or has no decodable video.
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return codec_ != nullptr; }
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

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    double timeBase_ = 0;
    int64_t startPts_ = 0;
    double frameDuration_ = 1.0 / 25;
    double lastPts_ = -1;
    bool inputDone_ = false;  // every packet sent, decoder drained on demand
    bool haveFrame_ = false;
};

}  // namespace engine
