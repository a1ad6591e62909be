// The intro video's file: demuxing, decoding, the frame conversion and the sound track.
#include <vector>

#include "FuzzSupport.h"
#include "engine/video/AudioTrack.h"
#include "engine/video/VideoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("clip.mp4", data, size);
    engine::VideoDecoder video;
    if (video.open(path)) {
        // The negated comparison also aborts on a NaN duration, which a plain <= 0 would let
        // through.
        if (video.width() <= 0 || video.height() <= 0 || video.width() > engine::VideoDecoder::kMaxSide ||
            video.height() > engine::VideoDecoder::kMaxSide || !(video.frameDuration() > 0))
            abort();
        std::vector<uint8_t> rgba(size_t(video.width()) * size_t(video.height()) * 4);
        double pts = 0;
        // At most twelve frames bound the work one input can cause. The buffer has the opened
        // size, which convert keeps to even if later frames differ.
        for (int i = 0; i < 12 && video.decodeNext(pts); ++i) video.convert(rgba.data());
        if (video.seek(0) && video.decodeNext(pts)) video.convert(rgba.data());
    }
    engine::AudioTrack sound;
    if (sound.open(path, 44100, 2)) {
        std::vector<int16_t> samples;
        // Two channels were asked for, so whole pairs give an even count.
        for (int i = 0; i < 12 && sound.decodeNext(samples); ++i)
            if (samples.size() % 2 != 0) abort();
        sound.seek(0.5);
        sound.decodeNext(samples);
    }
    return 0;
}
