/*
 * Demuxes a media file with FFmpeg and feeds the packets of one chosen stream to its decoder; the
 * caller takes the frames out of codec() itself. close brings the object back to its empty state,
 * so one object can open file after file. inputDone_ links the calls: feed sets it together with
 * the end-of-file flush, and seek clears it.
 */
#include "engine/video/MediaStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace engine {

std::string avErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof(buf));
    return buf;
}

// The FFmpeg free functions accept null and reset the pointers, so this also works on a
// half-opened or already closed object.
void MediaStream::close() {
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    timeBase_ = 0;
    startPts_ = 0;
    inputDone_ = false;
}

bool MediaStream::open(const std::string& path, int mediaType, std::string& why) {
    close();
    auto fail = [&](const std::string& reason) {
        why = reason;
        close();
        return false;
    };
    int r = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (r < 0) return fail(avErrorText(r));
    if ((r = avformat_find_stream_info(format_, nullptr)) < 0) return fail(avErrorText(r));
    const AVCodec* dec = nullptr;
    stream_ = av_find_best_stream(format_, AVMediaType(mediaType), -1, -1, &dec, 0);
    if (stream_ < 0 || !dec) return fail(mediaType == AVMEDIA_TYPE_AUDIO ? "no sound track" : "no video stream");
    codec_ = avcodec_alloc_context3(dec);
    if (!codec_) return fail("out of memory");
    AVStream* st = format_->streams[stream_];
    if ((r = avcodec_parameters_to_context(codec_, st->codecpar)) < 0) return fail(avErrorText(r));
    // Has to be set before avcodec_open2; one thread keeps the decoding on the caller's thread.
    codec_->thread_count = 1;
    if ((r = avcodec_open2(codec_, dec, nullptr)) < 0) return fail(avErrorText(r));
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    packet_ = av_packet_alloc();
    if (!packet_) return fail("out of memory");
    timeBase_ = av_q2d(st->time_base);
    startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return true;
}

AVStream* MediaStream::stream() const { return format_ && stream_ >= 0 ? format_->streams[stream_] : nullptr; }

MediaStream::Feed MediaStream::feed() {
    if (inputDone_) return Feed::DONE;
    int r = av_read_frame(format_, packet_);
    if (r < 0) {
        // end of the file: flush what the decoder still holds
        inputDone_ = true;
        // A null packet starts draining. SENT makes the caller collect the frames still inside
        // before the next call answers DONE.
        avcodec_send_packet(codec_, nullptr);
        return Feed::SENT;
    }
    if (packet_->stream_index != stream_) {
        av_packet_unref(packet_);
        return Feed::SENT;
    }
    r = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) return Feed::FAILED;
    return Feed::SENT;
}

bool MediaStream::seek(double seconds) {
    if (!codec_ || timeBase_ <= 0) return false;
    // Seconds become stream ticks: 2.5 s at a time base of 1/12800 with startPts_ 1000 gives 1000
    // + 32000 = 33000.
    const int64_t ts = startPts_ + int64_t(seconds / timeBase_);
    if (av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops frames of the old position and ends draining, without which a flushed decoder would
    // accept no more packets.
    avcodec_flush_buffers(codec_);
    inputDone_ = false;
    return true;
}

}  // namespace engine
