#pragma once
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVStream;

namespace engine {

// FFmpeg's text for an error code.
std::string avErrorText(int code);

// One stream of a media file with its decoder, fed packet by packet on the caller's thread.
class MediaStream {
public:
    // What feed() did: SENT, ask the decoder again; DONE, every packet and the flush were
    // already sent (the decoder is drained once it gives nothing); FAILED, the decoder
    // refused a packet.
    enum class Feed { SENT, DONE, FAILED };

    MediaStream() = default;
    ~MediaStream() { close(); }
    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;

    // Opens path and a decoder for its best stream of the given kind (AVMEDIA_TYPE_*); the
    // file's other streams are dropped by the demuxer. On failure returns false with the
    // reason in why, closed.
    bool open(const std::string& path, int mediaType, std::string& why);
    void close();

    // Sends the decoder the stream's next packet; at the end of the file, the flush, once.
    // Damaged packets the decoder rejects as invalid data are skipped.
    Feed feed();
    // Back to the key frame at or before seconds from the stream's start; the decoder is
    // flushed and feeding starts again.
    bool seek(double seconds);

    AVFormatContext* format() const { return format_; }
    AVCodecContext* codec() const { return codec_; }
    AVStream* stream() const;
    double timeBase() const { return timeBase_; }
    int64_t startPts() const { return startPts_; }
    int index() const { return stream_; }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    double timeBase_ = 0;
    int64_t startPts_ = 0;
    bool inputDone_ = false;  // every packet sent, decoder drained on demand
};

}  // namespace engine
