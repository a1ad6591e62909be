/*
 * Writes a small synthetic video: a grey background that brightens frame by frame, an orange bar
 * moving across it, and optionally a two-tone chord. writeTestVideo picks the codecs from the file
 * extension, sets up the streams, then paints, converts and encodes one frame at a time with the
 * sound kept just ahead of the picture. testVideoGreyLevel gives the background level on its own,
 * so a decoded frame can be compared with it.
 */
#include "tools/content/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/log.h"
#include "engine/image/Image.h"

namespace content {

using namespace engine;

namespace {

// tail must be given in lower case, as only the end of s is lowered.
bool endsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    if (s.size() < t.size()) return false;
    std::string end = s.substr(s.size() - t.size());
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == t;
}

// RGB picture of frame i.
void paintFrame(std::vector<uint8_t>& rgb, int w, int h, int i, int frames) {
    const uint8_t g = uint8_t(testVideoGreyLevel(i, frames));
    for (size_t p = 0; p < rgb.size(); ++p) rgb[p] = g;
    // The bar travels from the left edge to w - barW in the middle third of the height. For w =
    // 160 and 11 frames it is 20 wide, and frame 5 has it at 140 * 5 / 10 = 70. A single frame
    // keeps it at 0, which avoids a division by zero.
    const int barW = std::max(2, w / 8);
    const int x0 = frames > 1 ? (w - barW) * i / (frames - 1) : 0;
    for (int y = h / 3; y < 2 * h / 3; ++y) {
        for (int x = x0; x < std::min(w, x0 + barW); ++x) {
            uint8_t* px = &rgb[(size_t(y) * w + x) * 3];
            px[0] = 240; px[1] = 140; px[2] = 20;
        }
    }
}

// Sends frame (or nullptr to drain) and writes every packet the encoder gives back.
bool encode(AVCodecContext* ctx, AVFrame* frame, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
    if (avcodec_send_frame(ctx, frame) < 0) return false;
    // One frame may yield no packet or several, so packets are read until the encoder wants more
    // input (EAGAIN) or, when draining, has none left (EOF).
    for (;;) {
        int r = avcodec_receive_packet(ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The encoder counts in its own time base, while the muxer may have chosen another for the
        // stream when the header was written.
        av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        r = av_interleaved_write_frame(oc, pkt);  // takes the packet's data
        if (r < 0) return false;
    }
}

constexpr int kToneRate = 44100;

// The test chord at sample n (of kToneRate a second), -1..1.
double toneAt(int64_t n) {
    const double t = double(n) / kToneRate;
    // Two sines of 0.25 stay within -0.5..0.5, so the scaling to 16 bits in paintSound cannot
    // overflow.
    return 0.25 * (std::sin(2 * M_PI * 440.0 * t) + std::sin(2 * M_PI * 660.0 * t));
}

// Fills one audio frame of the encoder's format with the chord from sample `first`,
// silence from sample `end` on.
void paintSound(AVFrame* f, int64_t first, int64_t end) {
    const int ch = f->ch_layout.nb_channels;
    const auto fmt = AVSampleFormat(f->format);
    for (int i = 0; i < f->nb_samples; ++i) {
        const double v = first + i < end ? toneAt(first + i) : 0.0;
        for (int c = 0; c < ch; ++c) {
            // Planar formats have one buffer per channel; packed ones interleave the channels in
            // data[0]. In packed stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
            switch (fmt) {
            case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(f->data[c])[i] = float(v); break;
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[0])[i * ch + c] = float(v); break;
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(f->data[c])[i] = int16_t(v * 32767); break;
            default: reinterpret_cast<int16_t*>(f->data[0])[i * ch + c] = int16_t(v * 32767); break;
            }
        }
    }
}

// An encoder context for the test chord, or null.
AVCodecContext* openSoundEncoder(const AVCodec* codec, const AVFormatContext* oc) {
    AVCodecContext* a = avcodec_alloc_context3(codec);
    if (!a) return nullptr;
    a->sample_rate = kToneRate;
    av_channel_layout_default(&a->ch_layout, 2);
    a->sample_fmt = AV_SAMPLE_FMT_S16;
    // Starts from the encoder's first format, then prefers FLTP or S16, both of which paintSound
    // can fill; if the list has both, the later one is taken.
    if (codec->sample_fmts) {
        a->sample_fmt = codec->sample_fmts[0];
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16) a->sample_fmt = *f;
    }
    a->bit_rate = 128000;
    a->time_base = AVRational{1, kToneRate};
    a->thread_count = 1;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // avcodec_free_context also sets the pointer to null, so a failed open returns null.
    if (avcodec_open2(a, codec, nullptr) < 0) avcodec_free_context(&a);
    return a;
}

}  // namespace

int testVideoGreyLevel(int frame, int frames) {
    // Handled apart because the formula divides by frames - 1. Otherwise levels run from 24 to
    // 232, and a frame out of range is clamped: five frames give 24, 76, 128, 180, 232.
    if (frames <= 1) return 128;
    return 24 + 208 * std::max(0, std::min(frame, frames - 1)) / (frames - 1);
}

bool writeTestVideo(const std::string& path, int width, int height, int frames, int fps, bool withSound) {
    // Width and height must be even because YUV420P stores colour at half size both ways.
    if (path.empty() || width < 16 || height < 16 || (width & 1) || (height & 1) || frames <= 0 || fps <= 0)
        return false;
    const bool mpeg1 = endsWith(path, ".mpg") || endsWith(path, ".mpeg");

    // Selects AAC sound for these containers and MP2 for the others; the video codec depends on
    // mpeg1 alone.
    const bool aac = endsWith(path, ".mp4") || endsWith(path, ".mov") || endsWith(path, ".m4v");
    AVFormatContext* oc = nullptr;
    AVCodecContext* ctx = nullptr;
    AVCodecContext* actx = nullptr;
    AVStream* ast = nullptr;
    AVFrame* aframe = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    bool headerWritten = false;
    bool ok = false;

    // Runs once; a break on any failure leads to the shared cleanup below. The pointers start as
    // null, which the free functions accept, so it does not matter how far the setup got.
    do {
        if (avformat_alloc_output_context2(&oc, nullptr, nullptr, path.c_str()) < 0 || !oc) break;
        const AVCodec* codec = avcodec_find_encoder(mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG4);
        if (!codec) break;
        AVStream* st = avformat_new_stream(oc, nullptr);
        if (!st) break;
        ctx = avcodec_alloc_context3(codec);
        if (!ctx) break;
        ctx->width = width;
        ctx->height = height;
        ctx->time_base = AVRational{1, fps};
        ctx->framerate = AVRational{fps, 1};
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        ctx->gop_size = 8;
        // Without B-frames packets come out in display order.
        ctx->max_b_frames = 0;
        ctx->bit_rate = int64_t(width) * height * fps * 4;  // generous: flat colours stay exact
        ctx->thread_count = 1;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(ctx, codec, nullptr) < 0) break;
        if (avcodec_parameters_from_context(st->codecpar, ctx) < 0) break;
        st->time_base = ctx->time_base;
        if (withSound) {
            const AVCodec* acodec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP2);
            if (!acodec || !(ast = avformat_new_stream(oc, nullptr)) || !(actx = openSoundEncoder(acodec, oc))) break;
            if (avcodec_parameters_from_context(ast->codecpar, actx) < 0) break;
            ast->time_base = actx->time_base;
            aframe = av_frame_alloc();
            if (!aframe) break;
            aframe->format = actx->sample_fmt;
            aframe->sample_rate = actx->sample_rate;
            // A frame_size of 0 means the encoder takes any number of samples; otherwise frames
            // must have exactly that size.
            aframe->nb_samples = actx->frame_size > 0 ? actx->frame_size : 1024;
            if (av_channel_layout_copy(&aframe->ch_layout, &actx->ch_layout) < 0) break;
            if (av_frame_get_buffer(aframe, 0) < 0) break;
        }
        if (!(oc->oformat->flags & AVFMT_NOFILE) && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(oc, nullptr) < 0) break;
        // Set only once the header is written, since a trailer may not be written without one.
        headerWritten = true;

        frame = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!frame || !pkt) break;
        frame->format = ctx->pix_fmt;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0) break;
        sws = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                             nullptr, nullptr, nullptr);
        if (!sws) break;

        std::vector<uint8_t> rgb(size_t(width) * height * 3);
        bool failed = false;
        // the chord, in frames of the encoder's size, up to the given time
        const int64_t soundEnd = int64_t(frames) * kToneRate / fps;
        int64_t soundAt = 0;
        // Does nothing for a silent video, where actx is null. It may run past until by part of a
        // frame: up to sample 1764 with frames of 1024 it sends two and stops at 2048.
        auto soundUntil = [&](int64_t until) {
            while (actx && !failed && soundAt < until) {
                // The encoder may still hold a reference to the last buffer; this gives a fresh
                // one if so, and painting does not alter sound already sent.
                if (av_frame_make_writable(aframe) < 0) { failed = true; break; }
                // whole encoder frames: the last one ends in silence
                paintSound(aframe, soundAt, soundEnd);
                aframe->pts = soundAt;
                soundAt += aframe->nb_samples;
                failed = !encode(actx, aframe, oc, ast, pkt);
            }
        };
        for (int i = 0; i < frames && !failed; ++i) {
            // Sound up to this picture's start goes first, which keeps the two streams close
            // together for the interleaving muxer.
            soundUntil(std::min(soundEnd, int64_t(i) * kToneRate / fps));
            if (av_frame_make_writable(frame) < 0) { failed = true; break; }
            paintFrame(rgb, width, height, i, frames);
            const uint8_t* src[1] = {rgb.data()};
            const int srcStride[1] = {width * 3};
            sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
            // Counted in ctx->time_base, so one step is 1/fps of a second.
            frame->pts = i;
            failed = !encode(ctx, frame, oc, st, pkt);
        }
        // The loop stopped at the start of the last picture; this sends the sound that plays
        // during it. Both encoders are then drained before the trailer, or packets they still hold
        // would be lost.
        soundUntil(soundEnd);
        if (failed || !encode(ctx, nullptr, oc, st, pkt)) break;
        if (actx && !encode(actx, nullptr, oc, ast, pkt)) break;
        if (av_write_trailer(oc) < 0) break;
        headerWritten = false;
        ok = true;
    } while (false);

    if (headerWritten) av_write_trailer(oc);
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    av_frame_free(&aframe);
    avcodec_free_context(&ctx);
    avcodec_free_context(&actx);
    if (oc) {
        // avio_open was called only for formats without AVFMT_NOFILE, so pb is closed under the
        // same condition, and before oc is freed.
        if (oc->pb && !(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
    if (!ok) log("writeTestVideo: cannot write %s", path.c_str());
    return ok;
}

}  // namespace content
