#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Backend interface; the engine talks only to this, after its SoundGate (SoundGate.h) has
// resolved, checked and logged every sound. `path` is the game's name of a sound (records,
// log lines); `file` the checked file to decode, or "" when the sound is missing or refused:
// such a call plays silence (music: what played before stops and none is playing; an effect
// still gets its id).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual bool isMusicPlaying() const = 0;  // false while paused or stopped
    virtual void preloadEffect(const std::string& path, const std::string& file) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Returns an id that is never 0 and never reused while its sound plays.
    virtual unsigned playEffect(const std::string& path, const std::string& file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;

    // A sound stream the engine feeds itself (a video's sound track): interleaved signed
    // 16-bit samples of streamChannels() channels at streamRate() Hz, mixed over the music
    // and the effects. One stream at a time: opening one closes the one before. Calls with
    // an id that is not the open stream's do nothing.
    virtual int streamRate() const { return 44100; }
    virtual int streamChannels() const { return 2; }
    // Returns the new stream's id, never 0; 0 when no stream can play.
    virtual unsigned openStream() = 0;
    virtual void queueStream(unsigned id, const int16_t* samples, size_t frames) = 0;
    // Seconds of the stream heard so far, or -1 when the backend keeps no clock (nothing is
    // heard: the caller keeps time itself).
    virtual double streamPlayed(unsigned id) const = 0;
    virtual void pauseStream(unsigned id, bool paused) = 0;
    virtual void closeStream(unsigned id) = 0;
    // While suspended (the app in the background) the stream is held wherever it is.
    virtual void suspendStreams(bool suspended) = 0;
};

// One recorded call of the audio player.
struct AudioCall {
    std::string op;    // "music-play", "music-stop", "music-pause", "music-resume", "music-volume",
                       // "effect-play", "effect-stop", "effect-stop-all", "effect-preload",
                       // "effect-unload", "effects-volume", "stream-open", "stream-pause",
                       // "stream-resume", "stream-close", "streams-suspend", "streams-wake"
    std::string path;  // music or effect path where there is one
    unsigned id = 0;   // effect id (play, stop)
    float value = 0;   // volume / pitch
    bool loop = false;
    float pan = 0;     // effect play: -1 (left) .. 1 (right)
    float gain = 1;    // effect play
    bool silent = false;  // music or effect play of a sound missing or refused
};

// Records every call and keeps a consistent playing state; plays nothing.
class RecordingAudioBackend : public AudioBackend {
public:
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
    unsigned openStream() override;
    void queueStream(unsigned id, const int16_t* samples, size_t frames) override;
    double streamPlayed(unsigned /*id*/) const override { return -1; }
    void pauseStream(unsigned id, bool paused) override;
    void closeStream(unsigned id) override;
    void suspendStreams(bool suspended) override;

    std::vector<AudioCall> calls;
    std::string musicPath;
    bool musicLoaded = false, musicPaused = false;  // a silent music is not loaded
    float musicVolume = 1.0f;
    // Paths of every effect played, in order.
    std::vector<std::string> effectsPlayed() const;
    // The open stream (0 for none), whether it is paused, and the sample frames queued on it.
    unsigned streamId = 0;
    bool streamPaused = false;
    bool streamsSuspended = false;
    size_t streamFrames = 0;

private:
    unsigned nextId_ = 1;
    unsigned nextStreamId_ = 1;
};

// The simple audio player the game calls. Every sound passes its SoundGate before the backend.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Takes ownership; nullptr installs a fresh RecordingAudioBackend. The gate's verdicts go too.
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

    // A video's sound track (see AudioBackend's streams); name goes to the trace.
    unsigned openSoundStream(const std::string& name);
    void queueSoundStream(unsigned id, const int16_t* samples, size_t frames);
    double soundStreamPlayed(unsigned id);
    void pauseSoundStream(unsigned id);
    void resumeSoundStream(unsigned id);
    void closeSoundStream(unsigned id);
    void suspendSoundStreams(bool suspended);
    int soundStreamRate();
    int soundStreamChannels();

    // Trace observer: kind is "sound" (effect played, path), "music" (detail "play PATH",
    // "pause", "resume", "stop") or "videosound" (the same words for a video's sound track).
    using Observer = void (*)(const char* kind, const std::string& detail);
    static void setObserver(Observer obs);
};

}  // namespace engine
