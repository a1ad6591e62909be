#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Backend interface; the engine talks only to this.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual bool isMusicPlaying() const = 0;  // false while paused or stopped
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Returns an id that is never 0 and never reused while its sound plays.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
};

// One recorded call of the audio player.
struct AudioCall {
    std::string op;    // "music-play", "music-stop", "music-pause", "music-resume", "music-volume",
                       // "effect-play", "effect-stop", "effect-stop-all", "effect-preload",
                       // "effect-unload", "effects-volume"
    std::string path;  // music or effect path where there is one
    unsigned id = 0;   // effect id (play, stop)
    float value = 0;   // volume / pitch
    bool loop = false;
    float pan = 0;     // effect play: -1 (left) .. 1 (right)
    float gain = 1;    // effect play
};

// Records every call and keeps a consistent playing state; plays nothing.
class RecordingAudioBackend : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;

    std::vector<AudioCall> calls;
    std::string musicPath;
    bool musicLoaded = false, musicPaused = false;
    float musicVolume = 1.0f;
    // Paths of every effect played, in order.
    std::vector<std::string> effectsPlayed() const;

private:
    unsigned nextId_ = 1;
};

// The simple audio player the game calls.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Takes ownership; nullptr installs a fresh RecordingAudioBackend.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* backend();

    void playBackgroundMusic(const char* path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    unsigned int playEffect(const char* path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);
    void setEffectsVolume(float volume);

    // Trace observer: kind is "sound" (effect played, path) or "music" (detail "play PATH",
    // "pause", "resume", "stop").
    using Observer = void (*)(const char* kind, const std::string& detail);
    static void setObserver(Observer obs);
};

}  // namespace engine
