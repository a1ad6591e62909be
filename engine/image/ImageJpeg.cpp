/*
 * Turns the RGBA pixels into planar YUV with swscale, has FFmpeg's MJPEG encoder compress them as
 * a single frame, and writes the resulting packet out as the JPEG file.
 */
#include "engine/image/Image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>

#include "engine/base/AtomicFile.h"

namespace engine {

// One frame through the MJPEG encoder.
bool Image::saveJPEG(const std::string& path, int quality) const {
    const Image& picture = *this;
    const int w = picture.width, h = picture.height;
    if (path.empty() || w <= 0 || h <= 0 || picture.rgba.size() < size_t(w) * h * 4) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = false;
    // Runs once; a break from any failed step lands on the shared cleanup with ok still false.
    do {
        if (!ctx || !frame || !pkt) break;
        ctx->width = w;
        ctx->height = h;
        ctx->time_base = AVRational{1, 25};
        ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;  // full-range, as JPEG files are
        ctx->color_range = AVCOL_RANGE_JPEG;
        // Makes the encoder hold the fixed quantiser set below instead of steering by bit rate.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // Clamps quality to 1..100, then maps it to a quantiser where lower is better: 100 gives
        // 2, 90 gives 2 + 290 / 99 = 4, 1 gives 31.
        const int q = 2 + (100 - std::max(1, std::min(100, quality))) * 29 / 99;
        ctx->global_quality = FF_QP2LAMBDA * q;
        ctx->thread_count = 1;
        if (avcodec_open2(ctx, codec, nullptr) < 0) break;
        frame->format = ctx->pix_fmt;
        frame->width = w;
        frame->height = h;
        frame->quality = ctx->global_quality;
        frame->pts = 0;
        // Sizes the planes from the format, width and height, so those must be set first.
        if (av_frame_get_buffer(frame, 0) < 0) break;
        sws = sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr,
                             nullptr);
        if (!sws) break;
        const uint8_t* src[1] = {picture.rgba.data()};
        const int srcStride[1] = {w * 4};
        sws_scale(sws, src, srcStride, 0, h, frame->data, frame->linesize);
        // The null frame ends the stream, so the encoder releases the packet instead of asking for
        // more input.
        if (avcodec_send_frame(ctx, frame) < 0 || avcodec_send_frame(ctx, nullptr) < 0) break;
        if (avcodec_receive_packet(ctx, pkt) < 0) break;
        std::string error;
        ok = writeFileAtomically(path, pkt->data, size_t(pkt->size), error);
    } while (false);
    // These calls accept null, so a partial setup is released too.
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

}  // namespace engine
