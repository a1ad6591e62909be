/*
 * Resolves a game path to a file, checks it and remembers the verdict; refusals are stored too, as
 * empty strings, so they are neither checked nor logged again.
 */
#include "engine/audio/SoundGate.h"

#include <unistd.h>

#include "engine/audio/SoundFormat.h"
#include "engine/base/FileUtils.h"
#include "engine/base/log.h"

namespace engine {

const std::string& SoundGate::admit(const std::string& path, Use use) {
    // The use is part of the key because the limits differ: a 15-minute file is refused as an
    // effect but may pass as music.
    const auto key = std::make_pair(int(use), path);
    auto it = verdicts_.find(key);
    if (it != verdicts_.end()) return it->second;
    std::string file = path.empty() ? path : FileUtils::getInstance()->fullPathForFilename(path);
    if (file.empty() || ::access(file.c_str(), R_OK) != 0) {
        logMissingOnce(path);
        file.clear();
    } else {
        std::string why;
        const bool music = use == Use::Music;
        if (!checkSoundFile(file, music ? kMusicLimits : kEffectLimits, why)) {
            log("audio: %s %s refused: %s", music ? "music" : "sound", path.c_str(), why.c_str());
            file.clear();
        }
    }
    // Map nodes stay put, so references returned earlier survive later insertions.
    return verdicts_.emplace(key, std::move(file)).first->second;
}

}  // namespace engine
