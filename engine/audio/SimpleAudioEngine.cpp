/*
 * Forwards the game's sound calls to the installed backend and reports many of them to an
 * observer. Sounds to play or preload are first put to the gate, whose answer is the file handed
 * on, while records and reports keep the game's own path. Backend, observer, gate and the engine
 * object itself sit together in one AudioState of the current EngineContext, so the static
 * functions and the instance work on the same state.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include "engine/audio/SoundGate.h"
#include "engine/base/EngineContext.h"

namespace engine {

namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    SimpleAudioEngine::Observer observer;
    // The object getInstance() returns; it has no data of its own, and setBackend() leaves it in
    // place.
    SimpleAudioEngine engine;
    SoundGate gate;
};

AudioState& audio() { return EngineContext::current().state<AudioState>(); }

std::unique_ptr<AudioBackend>& backendSlot() { return audio().backend; }

const std::string& admitted(const char* path, SoundGate::Use use) { return audio().gate.admit(path, use); }

void notify(const char* kind, const std::string& detail) {
    if (audio().observer) audio().observer(kind, detail);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() { return &audio().engine; }

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<RecordingAudioBackend>();
    // The new backend already exists when this assignment destroys the former one, so the two
    // overlap for a moment.
    backendSlot() = std::move(backend);
    audio().gate = SoundGate();  // a new backend looks at every sound afresh
}

AudioBackend* SimpleAudioEngine::backend() {
    // Created on first use, so calls made before setBackend() are recorded rather than meeting a
    // null pointer.
    if (!backendSlot()) backendSlot() = std::make_unique<RecordingAudioBackend>();
    return backendSlot().get();
}

void SimpleAudioEngine::setObserver(Observer obs) { audio().observer = std::move(obs); }

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    if (!path) return;
    // A missing or refused sound is still forwarded, with an empty file, so that the backend stops
    // the former music; the observer is told of the play in either case.
    backend()->playMusic(path, admitted(path, SoundGate::Use::Music), loop);
    notify("music", std::string("play ") + path);
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    // Stopping always drops the loaded music, so releaseData changes nothing.
    backend()->stopMusic();
    notify("music", "stop");
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    backend()->pauseMusic();
    notify("music", "pause");
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    backend()->resumeMusic();
    notify("music", "resume");
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return backend()->isMusicPlaying(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { backend()->setMusicVolume(volume); }

unsigned int SimpleAudioEngine::playEffect(const char* path, bool loop, float pitch, float pan, float gain) {
    if (!path) return 0;
    unsigned id = backend()->playEffect(path, admitted(path, SoundGate::Use::Effect), loop, pitch, pan, gain);
    notify("sound", path);
    return id;
}

void SimpleAudioEngine::stopEffect(unsigned int id) { backend()->stopEffect(id); }

void SimpleAudioEngine::stopAllEffects() { backend()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* path) {
    if (path) backend()->preloadEffect(path, admitted(path, SoundGate::Use::Effect));
}

void SimpleAudioEngine::unloadEffect(const char* path) {
    // Skips the gate, as the backend unloads by path alone and takes no file.
    if (path) backend()->unloadEffect(path);
}

void SimpleAudioEngine::setEffectsVolume(float volume) { backend()->setEffectsVolume(volume); }

unsigned SimpleAudioEngine::openSoundStream(const std::string& name) {
    const unsigned id = backend()->openStream();
    // An id of 0 means that no stream could open, so no play is reported; the calls below that
    // take an id then leave the backend alone.
    if (id) notify("videosound", "play " + name);
    return id;
}

void SimpleAudioEngine::queueSoundStream(unsigned id, const int16_t* samples, size_t frames) {
    if (id && samples && frames) backend()->queueStream(id, samples, frames);
}

// For id 0 the answer is -1, the same as from a backend without a clock, so the caller keeps time
// itself.
double SimpleAudioEngine::soundStreamPlayed(unsigned id) { return id ? backend()->streamPlayed(id) : -1; }

void SimpleAudioEngine::pauseSoundStream(unsigned id) {
    if (!id) return;
    // The backend ignores a stale id, but the pause is reported for any id other than 0.
    backend()->pauseStream(id, true);
    notify("videosound", "pause");
}

void SimpleAudioEngine::resumeSoundStream(unsigned id) {
    if (!id) return;
    backend()->pauseStream(id, false);
    notify("videosound", "resume");
}

void SimpleAudioEngine::closeSoundStream(unsigned id) {
    if (!id) return;
    backend()->closeStream(id);
    notify("videosound", "stop");
}

void SimpleAudioEngine::suspendSoundStreams(bool suspended) { backend()->suspendStreams(suspended); }

int SimpleAudioEngine::soundStreamRate() { return backend()->streamRate(); }

int SimpleAudioEngine::soundStreamChannels() { return backend()->streamChannels(); }

}  // namespace engine
