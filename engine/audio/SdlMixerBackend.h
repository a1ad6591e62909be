#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Plays music and effects through SDL2_mixer. When no audio device opens it falls
// back to SDL's "dummy" driver, and when that fails too it runs silently (ids are
// still handed out). Use one instance at a time: it owns the mixer's channels.
// Pitch other than 1.0 is accepted and ignored (SDL_mixer has no resampling per channel).
// It decodes only the files its caller's gate admitted (SoundGate.h); a file the mixer still
// cannot load is logged once and plays as silence.
// A sound stream is mixed in after the channels and the music (the mixer's post-mix
// step), so stopping every effect leaves it alone; its clock counts what the device took.
class SdlMixerBackend : public AudioBackend {
public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // True while an audio device (real or dummy) is open.
    static bool ok();

    void playMusic(const std::string& path, const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& path, const std::string& file) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    int streamRate() const override;
    int streamChannels() const override;
    unsigned openStream() override;
    void queueStream(unsigned id, const int16_t* samples, size_t frames) override;
    double streamPlayed(unsigned id) const override;
    void pauseStream(unsigned id, bool paused) override;
    void closeStream(unsigned id) override;
    void suspendStreams(bool suspended) override;

    // The sound of this id is still playing (false once it finished or was stopped).
    bool isEffectPlaying(unsigned id) const;
    int channelCount() const;

private:
    struct Slot {
        unsigned id = 0;           // 0: nothing of ours on this channel
        Mix_Chunk* chunk = nullptr;
        float gain = 1.0f;
    };
    unsigned takeId();
    Mix_Chunk* chunkFor(const std::string& path, const std::string& file);
    int freeChannel();
    int channelOf(unsigned id) const;
    void releaseMusic();

    struct Stream;  // shared with the mixer's thread
    static void mixStream(void* stream, unsigned char* buffer, int len);
    std::unique_ptr<Stream> stream_;

    std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: the file could not be loaded
    std::set<std::string> unloadableMusic_;     // logged once each
    std::vector<Slot> slots_;                   // by channel
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    bool pitchNoted_ = false;
};

}  // namespace engine
