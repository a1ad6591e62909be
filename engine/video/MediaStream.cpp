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

bool openMediaStream(const std::string& path, int mediaType, AVFormatContext*& format, AVCodecContext*& codec,
                     int& stream, std::string& why) {
    auto fail = [&](const std::string& reason) {
        why = reason;
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
        return false;
    };
    int r = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (r < 0) return fail(avErrorText(r));
    if ((r = avformat_find_stream_info(format, nullptr)) < 0) return fail(avErrorText(r));
    const AVCodec* dec = nullptr;
    stream = av_find_best_stream(format, AVMediaType(mediaType), -1, -1, &dec, 0);
    if (stream < 0 || !dec) return fail(mediaType == AVMEDIA_TYPE_AUDIO ? "no sound track" : "no video stream");
    codec = avcodec_alloc_context3(dec);
    if (!codec) return fail("out of memory");
    if ((r = avcodec_parameters_to_context(codec, format->streams[stream]->codecpar)) < 0) return fail(avErrorText(r));
    codec->thread_count = 1;
    if ((r = avcodec_open2(codec, dec, nullptr)) < 0) return fail(avErrorText(r));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    return true;
}

}  // namespace engine
