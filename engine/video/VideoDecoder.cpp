#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/video/MediaStream.h"

namespace engine {

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() { close(); }

int VideoDecoder::width() const { return codec_ ? width_ : 0; }
int VideoDecoder::height() const { return codec_ ? height_ : 0; }

void VideoDecoder::close() {
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    lastPts_ = -1;
    inputDone_ = false;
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
    if (!openMediaStream(path, AVMEDIA_TYPE_VIDEO, format_, codec_, stream_, why)) return fail(why);
    AVStream* st = format_->streams[stream_];
    if (codec_->width <= 0 || codec_->height <= 0) return fail("no picture size");
    width_ = codec_->width;
    height_ = codec_->height;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return fail("out of memory");
    timeBase_ = av_q2d(st->time_base);
    startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    AVRational rate = av_guess_frame_rate(format_, st, nullptr);
    frameDuration_ = (rate.num > 0 && rate.den > 0) ? 1.0 / av_q2d(rate) : 1.0 / 25;
    return true;
}

bool VideoDecoder::receive(double& pts) {
    int r = avcodec_receive_frame(codec_, frame_);
    if (r < 0) return false;
    int64_t ts = frame_->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) pts = lastPts_ < 0 ? 0 : lastPts_ + frameDuration_;
    else pts = double(ts - startPts_) * timeBase_;
    lastPts_ = pts;
    haveFrame_ = true;
    return true;
}

bool VideoDecoder::decodeNext(double& pts) {
    if (!codec_) return false;
    for (;;) {
        if (receive(pts)) return true;
        if (inputDone_) return false;  // drained
        int r = av_read_frame(format_, packet_);
        if (r < 0) {
            // end of the file: flush what the decoder still holds
            inputDone_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            r = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) return false;
        } else {
            av_packet_unref(packet_);
        }
    }
}

bool VideoDecoder::convert(uint8_t* rgba) {
    if (!codec_ || !haveFrame_ || !rgba) return false;
    // the stream's picture may change size mid-stream: every frame is scaled to the opened size
    const int w = width_, h = height_;
    if (frame_->width <= 0 || frame_->height <= 0) return false;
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
    if (!codec_ || timeBase_ <= 0) return false;
    int64_t ts = startPts_ + int64_t(seconds / timeBase_);
    if (av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec_);
    inputDone_ = false;
    haveFrame_ = false;
    lastPts_ = -1;
    return true;
}

}  // namespace engine
