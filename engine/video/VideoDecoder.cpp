/*
 * Turns the video stream of a file into RGBA pictures, one frame at a time. decodeNext asks the
 * decoder for a frame and feeds it a packet whenever it has none ready, since a packet may give no
 * frame or several. The frame stays in frame_, where convert reads it, until the next receive or
 * close. Until open succeeds, decodeNext and convert return false.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() { close(); }

int VideoDecoder::width() const { return isOpen() ? width_ : 0; }
int VideoDecoder::height() const { return isOpen() ? height_ : 0; }

// Also clears up after an open that failed halfway: both FFmpeg calls accept null, so it can run
// at any stage and more than once.
void VideoDecoder::close() {
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&frame_);
    in_.close();
    lastPts_ = -1;
    haveFrame_ = false;
}

bool VideoDecoder::open(const std::string& path, std::string* error) {
    close();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        close();
        return false;
    };
    std::string why;
    if (!in_.open(path, AVMEDIA_TYPE_VIDEO, why)) return fail(why);
    const AVCodecContext* codec = in_.codec();
    if (codec->width <= 0 || codec->height <= 0) return fail("no picture size");
    if (codec->width > kMaxSide || codec->height > kMaxSide)
        return fail(std::to_string(codec->width) + " x " + std::to_string(codec->height) + " is larger than " +
                    std::to_string(kMaxSide) + " a side");
    width_ = codec->width;
    height_ = codec->height;
    frame_ = av_frame_alloc();
    if (!frame_) return fail("out of memory");
    AVRational rate = av_guess_frame_rate(in_.format(), in_.stream(), nullptr);
    frameDuration_ = (rate.num > 0 && rate.den > 0) ? 1.0 / av_q2d(rate) : 1.0 / 25;
    return true;
}

bool VideoDecoder::receive(double& pts) {
    int r = avcodec_receive_frame(in_.codec(), frame_);
    if (r < 0) return false;
    int64_t ts = frame_->best_effort_timestamp;
    // A frame without a timestamp follows the last one by a frame's length: after 2.00 at 25
    // frames a second comes 2.04. A negative lastPts_ means no frame yet, so time starts at 0.
    if (ts == AV_NOPTS_VALUE) pts = lastPts_ < 0 ? 0 : lastPts_ + frameDuration_;
    else pts = double(ts - in_.startPts()) * in_.timeBase();
    lastPts_ = pts;
    haveFrame_ = true;
    return true;
}

bool VideoDecoder::decodeNext(double& pts) {
    if (!isOpen()) return false;
    for (;;) {
        if (receive(pts)) return true;
        // drained, or a packet the decoder refused
        if (in_.feed() != MediaStream::Feed::SENT) return false;
    }
}

bool VideoDecoder::convert(uint8_t* rgba) {
    if (!isOpen() || !haveFrame_ || !rgba) return false;
    // the stream's picture may change size mid-stream: every frame is scaled to the opened size
    const int w = width_, h = height_;
    if (frame_->width <= 0 || frame_->height <= 0) return false;
    // Reuses the scaler while the frame's size and format stay the same, and replaces it when they
    // change.
    sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format), w, h,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    uint8_t* dst[4] = {rgba, nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
    // Video is opaque whatever the source format says.
    for (size_t i = 3; i < size_t(w) * h * 4; i += 4) rgba[i] = 255;
    return true;
}

bool VideoDecoder::seek(double seconds) {
    if (!in_.seek(seconds)) return false;
    // The old picture must not be converted as if it came from the new position.
    haveFrame_ = false;
    lastPts_ = -1;
    return true;
}

}  // namespace engine
