/*
 * Stands in for a real player: commands are appended to calls, and a few public fields track what
 * would be playing, without touching a device or a file. Music, effects and streams keep separate
 * state; an effect leaves only its record and has no notion of ending. Queued stream samples are
 * counted but not recorded as a call.
 */
#include <algorithm>

#include "engine/audio/SimpleAudioEngine.h"

namespace engine {

namespace {

AudioCall makeCall(const char* op, const std::string& path = std::string(), unsigned id = 0, float value = 0,
                   bool loop = false) {
    AudioCall c;
    c.op = op;
    c.path = path;
    c.id = id;
    c.value = value;
    c.loop = loop;
    return c;
}

// A NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

void RecordingAudioBackend::playMusic(const std::string& path, const std::string& file, bool loop) {
    calls.push_back(makeCall("music-play", path, 0, 0, loop));
    calls.back().silent = file.empty();
    musicPath = path;
    // A missing sound still replaces the former music: isMusicPlaying() is then false while
    // musicPath names the new one.
    musicLoaded = !file.empty();
    musicPaused = false;
}

void RecordingAudioBackend::stopMusic() {
    calls.push_back(makeCall("music-stop"));
    musicPath.clear();
    musicLoaded = false;
    musicPaused = false;
}

void RecordingAudioBackend::pauseMusic() {
    calls.push_back(makeCall("music-pause", musicPath));
    // Pausing with nothing loaded is recorded but changes no state.
    if (musicLoaded) musicPaused = true;
}

void RecordingAudioBackend::resumeMusic() {
    calls.push_back(makeCall("music-resume", musicPath));
    if (musicLoaded) musicPaused = false;
}

void RecordingAudioBackend::setMusicVolume(float v) {
    // The record holds the value as asked, the field the clamped one: 1.5 is recorded as 1.5 and
    // kept as 1.
    calls.push_back(makeCall("music-volume", std::string(), 0, v));
    musicVolume = clamp01(v);
}

bool RecordingAudioBackend::isMusicPlaying() const { return musicLoaded && !musicPaused; }

void RecordingAudioBackend::preloadEffect(const std::string& path, const std::string& file) {
    calls.push_back(makeCall("effect-preload", path));
    calls.back().silent = file.empty();
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    calls.push_back(makeCall("effect-unload", path));
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, const std::string& file, bool loop, float pitch,
                                           float pan, float gain) {
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "no sound"
    AudioCall c = makeCall("effect-play", path, id, pitch, loop);
    c.pan = pan;
    c.gain = gain;
    c.silent = file.empty();
    calls.push_back(c);
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned id) { calls.push_back(makeCall("effect-stop", std::string(), id)); }

void RecordingAudioBackend::stopAllEffects() { calls.push_back(makeCall("effect-stop-all")); }

void RecordingAudioBackend::setEffectsVolume(float v) {
    calls.push_back(makeCall("effects-volume", std::string(), 0, v));
}

// Takes over from a stream still open without recording a stream-close; the former id no longer
// matches streamId, so later calls with it are ignored. Stream ids count apart from effect ids, so
// the two may be equal.
unsigned RecordingAudioBackend::openStream() {
    const unsigned id = nextStreamId_++;
    if (nextStreamId_ == 0) nextStreamId_ = 1;
    calls.push_back(makeCall("stream-open", std::string(), id));
    streamId = id;
    streamPaused = false;
    streamFrames = 0;
    return id;
}

void RecordingAudioBackend::queueStream(unsigned id, const int16_t* /*samples*/, size_t frames) {
    if (id == streamId && id) streamFrames += frames;
}

void RecordingAudioBackend::pauseStream(unsigned id, bool paused) {
    // The test for 0 matters when no stream is open, as streamId is then 0 too.
    if (id != streamId || !id) return;
    calls.push_back(makeCall(paused ? "stream-pause" : "stream-resume", std::string(), id));
    streamPaused = paused;
}

void RecordingAudioBackend::closeStream(unsigned id) {
    if (id != streamId || !id) return;
    calls.push_back(makeCall("stream-close", std::string(), id));
    // streamFrames is left alone, so the total can still be read until the next openStream().
    streamId = 0;
    streamPaused = false;
}

void RecordingAudioBackend::suspendStreams(bool suspended) {
    calls.push_back(makeCall(suspended ? "streams-suspend" : "streams-wake"));
    streamsSuspended = suspended;
}

std::vector<std::string> RecordingAudioBackend::effectsPlayed() const {
    std::vector<std::string> out;
    for (const AudioCall& c : calls)
        if (c.op == "effect-play") out.push_back(c.path);
    return out;
}

}  // namespace engine
