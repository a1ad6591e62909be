// The checks every sound passes before a backend may decode it.
#include "FuzzSupport.h"
#include "engine/audio/SoundFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("sound.mp3", data, size);
    for (const engine::SoundLimits* limits : {&engine::kEffectLimits, &engine::kMusicLimits}) {
        std::string why;
        if (!engine::checkSoundFile(path, *limits, why) && why.empty()) abort();  // a refusal says why
    }
    return 0;
}
