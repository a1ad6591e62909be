#pragma once
#include <string>

struct AVFormatContext;
struct AVCodecContext;

namespace engine {

// FFmpeg's text for an error code.
std::string avErrorText(int code);

// Opens path and a decoder for its best stream of the given kind (AVMEDIA_TYPE_*), decoding
// on the caller's thread; the file's other streams are dropped by the demuxer. On failure
// returns false with the reason in why and leaves format and codec null.
bool openMediaStream(const std::string& path, int mediaType, AVFormatContext*& format, AVCodecContext*& codec,
                     int& stream, std::string& why);

}  // namespace engine
