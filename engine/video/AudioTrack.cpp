/*
 * Decodes a file's sound with FFmpeg and resamples it to 16-bit interleaved samples. decodeNext()
 * takes frames from the decoder through receive(), feeding it packets when it has none ready;
 * takeInput() keeps the resampler matched to the frame's format and appendConverted() adds the
 * result to the caller's buffer. A seek leaves a count of output frames in skipFrames_, which
 * appendConverted() uses up. open() must succeed before anything can be decoded.
 */
#include "engine/video/AudioTrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace engine {

AudioTrack::AudioTrack() = default;

AudioTrack::~AudioTrack() { close(); }

// Can be called repeatedly: the FFmpeg free functions accept null and reset the pointers. open()
// relies on this, both to start over and to clean up after a failure.
void AudioTrack::close() {
    swr_free(&swr_);
    // -1 means that no resampler is ready, which makes appendConverted() do nothing.
    inFormat_ = -1;
    inRate_ = inOrder_ = inChannels_ = 0;
    inMask_ = 0;
    av_frame_free(&frame_);
    in_.close();
    skipFrames_ = 0;
    drained_ = false;
}

bool AudioTrack::open(const std::string& path, int rate, int channels, std::string* error) {
    close();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        close();
        return false;
    };
    // Comes after close(), so even a refused format ends the track that was open.
    if (rate <= 0 || rate > 384000 || channels < 1 || channels > 8) return fail("unusable output format");
    rate_ = rate;
    channels_ = channels;
    std::string why;
    if (!in_.open(path, AVMEDIA_TYPE_AUDIO, why)) return fail(why);
    AVCodecContext* codec = in_.codec();
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return fail("no sound format");
    frame_ = av_frame_alloc();
    if (!frame_) return fail("out of memory");
    // The empty frame carries the codec's format into takeInput(), so a format that can't be
    // resampled fails here and not at the first frame.
    frame_->format = codec->sample_fmt;
    frame_->sample_rate = codec->sample_rate;
    int r = av_channel_layout_copy(&frame_->ch_layout, &codec->ch_layout);
    if (r < 0 || !takeInput(frame_)) return fail("no resampler");
    av_frame_unref(frame_);
    return true;
}

// Grows out by the most the resampler may return, converts in place, then trims. Null data with 0
// frames flushes what the resampler still holds.
void AudioTrack::appendConverted(const uint8_t** data, int inFrames, std::vector<int16_t>& out) {
    if (!swr_ || inFormat_ < 0) return;
    const int room = swr_get_out_samples(swr_, inFrames);
    if (room <= 0) return;
    const size_t at = out.size();
    out.resize(at + size_t(room) * channels_);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int got = swr_convert(swr_, &dst, room, data, inFrames);
    // An error gives a negative count, treated as 0, so out shrinks back to its old length.
    int keep = std::max(0, got);
    int from = 0;
    if (skipFrames_ > 0 && keep > 0) {
        // A skip can span several calls: 1500 frames against pieces of 1024 drop 1024, then 476.
        from = int(std::min<int64_t>(skipFrames_, keep));
        skipFrames_ -= from;
    }
    if (from > 0) {
        std::move(out.begin() + long(at + size_t(from) * channels_), out.begin() + long(at + size_t(keep) * channels_),
                  out.begin() + long(at));
    }
    // With 200 samples before, stereo, 940 frames converted and 100 skipped, out ends at 200 + 840
    // * 2 = 1880.
    out.resize(at + size_t(keep - from) * channels_);
}

bool AudioTrack::takeInput(const AVFrame* f) {
    const AVChannelLayout& in = f->ch_layout;
    // The mask is only valid in native order; in other orders the union may hold something else.
    const uint64_t mask = in.order == AV_CHANNEL_ORDER_NATIVE ? in.u.mask : 0;
    if (swr_ && f->format == inFormat_ && f->sample_rate == inRate_ && int(in.order) == inOrder_ &&
        in.nb_channels == inChannels_ && mask == inMask_)
        return true;
    inFormat_ = -1;  // nothing converts until the resampler takes the new format
    if (f->sample_rate <= 0 || in.nb_channels <= 0 || f->format < 0) return false;
    AVChannelLayout outLayout{}, inLayout{};
    av_channel_layout_default(&outLayout, channels_);
    int r = av_channel_layout_copy(&inLayout, &in);
    if (r >= 0)
        r = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout, AVSampleFormat(f->format),
                                f->sample_rate, 0, nullptr);
    // Layouts can own memory, so both are released whether or not the setup worked.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || !swr_ || swr_init(swr_) < 0) return false;
    // Recorded only after swr_init() succeeds; after a failure the next frame tries the setup
    // again.
    inFormat_ = f->format;
    inRate_ = f->sample_rate;
    inOrder_ = int(in.order);
    inChannels_ = in.nb_channels;
    inMask_ = mask;
    return true;
}

// True means a frame was taken, even if it added no samples; false means the decoder had none to
// give.
bool AudioTrack::receive(std::vector<int16_t>& out) {
    if (avcodec_receive_frame(in_.codec(), frame_) < 0) return false;
    // a frame of another format than the one before (a damaged or switching stream) gets a
    // resampler of its own; one no resampler takes is dropped
    if (takeInput(frame_)) appendConverted(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples, out);
    av_frame_unref(frame_);
    return true;
}

bool AudioTrack::decodeNext(std::vector<int16_t>& out) {
    if (!in_.codec() || drained_) return false;
    for (;;) {
        const size_t before = out.size();
        if (receive(out)) {
            if (out.size() > before) return true;
            continue;  // everything of that frame went to a seek's skip
        }
        const MediaStream::Feed fed = in_.feed();
        if (fed == MediaStream::Feed::DONE) {
            // the resampler's tail, then the end
            appendConverted(nullptr, 0, out);
            drained_ = true;
            return out.size() > before;
        }
        if (fed == MediaStream::Feed::FAILED) {
            // Ends the track after a failure too: later calls return false at once until a seek
            // clears the flag.
            drained_ = true;
            return false;
        }
    }
}

bool AudioTrack::seek(double seconds) {
    seconds = std::max(0.0, seconds);
    if (!in_.seek(seconds)) return false;
    // Initialising again drops samples buffered from before the seek.
    if (swr_ && inFormat_ >= 0) swr_init(swr_);
    drained_ = false;
    // Sound frames are short: drop from the seek point's packet start to the asked time.
    skipFrames_ = 0;
    AVPacket* probe = av_packet_alloc();
    if (!probe) return false;
    while (av_read_frame(in_.format(), probe) >= 0) {
        if (probe->stream_index == in_.index() && probe->pts != AV_NOPTS_VALUE) {
            const double at = double(probe->pts - in_.startPts()) * in_.timeBase();
            // Counted at the output rate, as the skip applies after resampling: asking for 2.0 s
            // with a packet at 1.75 s and 48000 Hz skips 12000 frames. A packet later than the
            // asked time gives 0.
            skipFrames_ = std::max<int64_t>(0, int64_t((seconds - at) * rate_));
            // Reading took this packet out of the file's stream, so it is passed to the decoder
            // here or its sound would be missing.
            avcodec_send_packet(in_.codec(), probe);
            av_packet_unref(probe);
            break;
        }
        av_packet_unref(probe);
    }
    av_packet_free(&probe);
    return true;
}

}  // namespace engine
