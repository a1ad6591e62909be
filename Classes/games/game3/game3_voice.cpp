/*
 * Reads the language setting and plays sounds whose file names are put together from a printf
 * pattern.
 */
#include "games/game3/game3_voice.h"

#include <cstdarg>
#include <cstdio>

#include "engine/audio/SimpleAudioEngine.h"
#include "frame/ActorSprite.h"
#include "frame/Settings.h"

namespace game3 {

int language() { return Settings::getInt(Settings::language); }

int languageIndex() { return ActorSprite::languageIndex(); }

unsigned playEffectf(const char* format, ...) {
    char name[128] = {};
    va_list args;
    va_start(args, format);
    // A name longer than 127 characters is cut, yet still ends in a null.
    std::vsnprintf(name, sizeof name, format, args);
    va_end(args);
    return engine::SimpleAudioEngine::getInstance()->playEffect(name);
}

}  // namespace game3
