#include "engine/audio/SimpleAudioEngine.h"

#include "engine/base/EngineContext.h"

namespace engine {

namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    SimpleAudioEngine::Observer observer;
    SimpleAudioEngine engine;
};

AudioState& audio() { return EngineContext::current().state<AudioState>(); }

std::unique_ptr<AudioBackend>& backendSlot() { return audio().backend; }

void notify(const char* kind, const std::string& detail) {
    if (audio().observer) audio().observer(kind, detail);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() { return &audio().engine; }

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<RecordingAudioBackend>();
    backendSlot() = std::move(backend);
}

AudioBackend* SimpleAudioEngine::backend() {
    if (!backendSlot()) backendSlot() = std::make_unique<RecordingAudioBackend>();
    return backendSlot().get();
}

void SimpleAudioEngine::setObserver(Observer obs) { audio().observer = std::move(obs); }

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    if (!path) return;
    backend()->playMusic(path, loop);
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
    unsigned id = backend()->playEffect(path, loop, pitch, pan, gain);
    notify("sound", path);
    return id;
}

void SimpleAudioEngine::stopEffect(unsigned int id) { backend()->stopEffect(id); }

void SimpleAudioEngine::stopAllEffects() { backend()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* path) {
    if (path) backend()->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const char* path) {
    if (path) backend()->unloadEffect(path);
}

void SimpleAudioEngine::setEffectsVolume(float volume) { backend()->setEffectsVolume(volume); }

}  // namespace engine
