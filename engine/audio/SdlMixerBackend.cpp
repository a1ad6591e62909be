/*
 * Plays music, effects and one fed sound stream through a single SDL_mixer device, held in
 * file-wide state and opened by the first backend object. Effects go from a cached chunk to a free
 * channel, and slots_ remembers which id owns which channel, so that later calls can find it or
 * see that it is stale. The stream bypasses the channels: queueStream() appends samples under a
 * lock, and mixStream(), on the mixer's thread, drains them into the finished mix. Without a
 * device the calls fall through to silence, while playEffect() still hands out ids.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/base/log.h"

namespace engine {

// What the mixer's thread reads: samples waiting, and how many frames it has taken.
struct SdlMixerBackend::Stream {
    std::mutex lock;
    std::deque<int16_t> samples;
    unsigned id = 0;
    bool paused = false;
    bool suspended = false;
    // Advances only by frames really mixed in, so the clock stands still while the stream is
    // paused, suspended or short of samples.
    uint64_t framesPlayed = 0;
    int rate = 44100;
    int channels = 2;
};

namespace {

// Backend objects alive: the first opens the device, the last closes it. Replacing one through
// SimpleAudioEngine::setBackend() makes two overlap, so the count goes 1, 2, 1 and the device
// stays open.
int g_users = 0;
bool g_deviceOpen = false;
// True only when the subsystem was started here; closeDevice() leaves one that was already running
// alone.
bool g_weInitAudio = false;

constexpr int kMinChannels = 8;

int toMixVolume(float v) {
    v = std::min(1.0f, std::max(0.0f, v));
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

bool initAudioSubsystem() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_weInitAudio = true;
    return true;
}

bool openMixer() { return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0; }

void openDevice() {
    if (initAudioSubsystem() && openMixer()) {
        g_deviceOpen = true;
    } else {
        log("audio device unavailable (%s); trying the dummy driver", SDL_GetError());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        bool driver;
        // If SDL's audio is up but the mixer could not open it, the running driver has to be shut
        // down before the dummy one can take its place; otherwise the variable set above steers
        // the first start.
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            SDL_AudioQuit();
            driver = SDL_AudioInit("dummy") == 0;
        } else {
            driver = initAudioSubsystem();
        }
        g_deviceOpen = driver && openMixer();
        if (!g_deviceOpen) log("audio disabled: %s", SDL_GetError());
    }
    if (g_deviceOpen) {
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_AllocateChannels(-1) < kMinChannels) Mix_AllocateChannels(kMinChannels);
    }
}

void closeDevice() {
    if (g_deviceOpen) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        g_deviceOpen = false;
    }
    if (g_weInitAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_weInitAudio = false;
    }
}

}  // namespace

// Adds the stream's waiting samples into the mixed buffer (signed 16-bit, saturating).
void SdlMixerBackend::mixStream(void* udata, unsigned char* buffer, int len) {
    auto* st = static_cast<SdlMixerBackend::Stream*>(udata);
    std::lock_guard<std::mutex> hold(st->lock);
    if (st->id == 0 || st->paused || st->suspended || st->samples.empty()) return;
    auto* out = reinterpret_cast<int16_t*>(buffer);
    const size_t room = size_t(len) / sizeof(int16_t);
    const size_t ch = size_t(st->channels);
    // Cut to whole frames so that the channels stay aligned. A len of 4096 gives room for 2048
    // samples; with 300 stereo frames waiting, n is 600, the rest of the buffer keeps the mix as
    // it is and framesPlayed grows by 300.
    const size_t n = std::min(room, st->samples.size()) / ch * ch;
    for (size_t i = 0; i < n; ++i) {
        const int v = int(out[i]) + int(st->samples.front());
        st->samples.pop_front();
        // The sum is taken in int, so 30000 + 10000 makes 40000 and is cut to 32767 instead of
        // wrapping.
        out[i] = int16_t(std::clamp(v, -32768, 32767));
    }
    st->framesPlayed += n / ch;
}

SdlMixerBackend::SdlMixerBackend() : stream_(std::make_unique<Stream>()) {
    if (g_users++ == 0) openDevice();
}

// Order matters: the post-mix hook goes before stream_ is destroyed, and channels and music stop
// before the data they read is freed. The device closes last, once no object uses it.
SdlMixerBackend::~SdlMixerBackend() {
    if (g_deviceOpen) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
    }
    releaseMusic();
    for (auto& kv : chunks_)
        if (kv.second) Mix_FreeChunk(kv.second);
    chunks_.clear();
    if (--g_users == 0) closeDevice();
}

bool SdlMixerBackend::ok() { return g_deviceOpen; }

// Effects and the stream draw from this one counter, so their ids do not coincide until it wraps;
// 0 is skipped because it means none.
unsigned SdlMixerBackend::takeId() {
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    return id;
}

void SdlMixerBackend::releaseMusic() {
    if (g_deviceOpen) Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

void SdlMixerBackend::playMusic(const std::string& path, const std::string& file, bool loop) {
    // Released before the checks, so a missing file or a failed load leaves silence rather than
    // the former music.
    releaseMusic();
    if (file.empty() || !g_deviceOpen) return;
    // the type comes from the file's content, not its name (a ".mp3" may hold WAV data)
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music_) {
        if (unloadableMusic_.insert(path).second)
            log("audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(toMixVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) log("audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
}

void SdlMixerBackend::stopMusic() { releaseMusic(); }

void SdlMixerBackend::pauseMusic() {
    if (g_deviceOpen && music_) Mix_PauseMusic();
}

void SdlMixerBackend::resumeMusic() {
    if (g_deviceOpen && music_) Mix_ResumeMusic();
}

void SdlMixerBackend::setMusicVolume(float v) {
    musicVolume_ = std::min(1.0f, std::max(0.0f, v));
    if (g_deviceOpen) Mix_VolumeMusic(toMixVolume(musicVolume_));
}

bool SdlMixerBackend::isMusicPlaying() const {
    return g_deviceOpen && music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

// Cached by path alone: a different file under the same path is not read until unloadEffect()
// drops the entry. An empty file returns before the cache is touched, so it leaves no entry.
Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path, const std::string& file) {
    if (file.empty() || !g_deviceOpen) return nullptr;
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) log("audio: cannot load %s: %s", path.c_str(), Mix_GetError());
    // Failures are cached too, so a sound the mixer cannot load costs one try per run.
    chunks_[path] = chunk;
    return chunk;
}

void SdlMixerBackend::preloadEffect(const std::string& path, const std::string& file) { chunkFor(path, file); }

void SdlMixerBackend::unloadEffect(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    if (it->second) {
        // The mixer reads the chunk's memory while it plays, so channels using it are halted
        // before it is freed.
        for (size_t ch = 0; ch < slots_.size(); ++ch) {
            if (slots_[ch].chunk == it->second) {
                Mix_HaltChannel(static_cast<int>(ch));
                slots_[ch] = Slot();
            }
        }
        Mix_FreeChunk(it->second);
    }
    chunks_.erase(it);
}

int SdlMixerBackend::freeChannel() {
    int n = Mix_AllocateChannels(-1);
    for (int ch = 0; ch < n; ++ch)
        if (!Mix_Playing(ch)) return ch;  // paused channels count as playing
    // Every channel is busy: grow the mixer.
    int grown = Mix_AllocateChannels(std::max(kMinChannels, n * 2));
    // Channel n is the first of the new ones: 8 busy channels grow to 16 and 8 is returned. The
    // result is -1 when the mixer added none.
    return grown > n ? n : -1;
}

unsigned SdlMixerBackend::playEffect(const std::string& path, const std::string& file, bool loop, float pitch, float pan,
                                     float gain) {
    const unsigned id = takeId();
    if (pitch != 1.0f && !pitchNoted_) {
        pitchNoted_ = true;
        log("audio: pitch %.2f ignored; effects play at their own pitch", pitch);
    }
    Mix_Chunk* chunk = chunkFor(path, file);
    if (!chunk || !g_deviceOpen) return id;

    const int ch = freeChannel();
    if (ch < 0) {
        log("audio: no free channel for %s", path.c_str());
        return id;
    }
    // Keeps slots_ as long as the channel list, so slots_[ch] below is in range after
    // freeChannel() grew it.
    if (slots_.size() < static_cast<size_t>(Mix_AllocateChannels(-1))) slots_.resize(Mix_AllocateChannels(-1));

    Mix_Volume(ch, toMixVolume(gain * effectsVolume_));
    pan = std::min(1.0f, std::max(-1.0f, pan));
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan -1 gives 255 and
    // 0.
    const Uint8 left = static_cast<Uint8>(pan > 0 ? std::lround(255 * (1 - pan)) : 255);
    const Uint8 right = static_cast<Uint8>(pan < 0 ? std::lround(255 * (1 + pan)) : 255);
    Mix_SetPanning(ch, left, right);

    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        slots_[ch] = Slot();
        return id;
    }
    Slot& slot = slots_[ch];
    slot.id = id;
    slot.chunk = chunk;
    slot.gain = gain;
    return id;
}

// A slot keeps its id after its sound has ended, until the channel is reused, so a hit does not
// mean that the sound still plays.
int SdlMixerBackend::channelOf(unsigned id) const {
    if (id == 0) return -1;
    for (size_t ch = 0; ch < slots_.size(); ++ch)
        if (slots_[ch].id == id) return static_cast<int>(ch);
    return -1;
}

bool SdlMixerBackend::isEffectPlaying(unsigned id) const {
    const int ch = channelOf(id);
    return g_deviceOpen && ch >= 0 && Mix_Playing(ch);
}

int SdlMixerBackend::channelCount() const { return g_deviceOpen ? Mix_AllocateChannels(-1) : 0; }

void SdlMixerBackend::stopEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch < 0) return;  // stale: its channel went to another sound
    if (g_deviceOpen && Mix_Playing(ch)) Mix_HaltChannel(ch);
    slots_[ch] = Slot();
}

void SdlMixerBackend::stopAllEffects() {
    if (g_deviceOpen) Mix_HaltChannel(-1);
    for (Slot& s : slots_) s = Slot();
}

int SdlMixerBackend::streamRate() const {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return g_deviceOpen && Mix_QuerySpec(&rate, &format, &channels) ? rate : 44100;
}

int SdlMixerBackend::streamChannels() const {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return g_deviceOpen && Mix_QuerySpec(&rate, &format, &channels) ? channels : 2;
}

unsigned SdlMixerBackend::openStream() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!g_deviceOpen || !Mix_QuerySpec(&rate, &format, &channels)) return 0;
    // mixStream() adds native 16-bit samples and has no conversion for other formats.
    if (format != AUDIO_S16SYS || channels < 1 || rate <= 0) {
        log("audio: the device's format takes no sound stream");
        return 0;
    }
    const unsigned id = takeId();
    {
        std::lock_guard<std::mutex> hold(stream_->lock);
        stream_->samples.clear();
        stream_->id = id;
        // suspended is not reset, so a stream opened while suspended stays held until woken.
        stream_->paused = false;
        stream_->framesPlayed = 0;
        stream_->rate = rate;
        stream_->channels = channels;
    }
    // Called without the stream's lock: SDL_mixer takes its audio lock here, and the mixer's
    // thread holds that one while it waits for the stream's lock in mixStream(), so holding both
    // could deadlock.
    Mix_SetPostMix(mixStream, stream_.get());
    return id;
}

void SdlMixerBackend::queueStream(unsigned id, const int16_t* samples, size_t frames) {
    std::lock_guard<std::mutex> hold(stream_->lock);
    if (id == 0 || id != stream_->id) return;
    stream_->samples.insert(stream_->samples.end(), samples, samples + frames * size_t(stream_->channels));
}

double SdlMixerBackend::streamPlayed(unsigned id) const {
    std::lock_guard<std::mutex> hold(stream_->lock);
    if (id == 0 || id != stream_->id) return -1;
    return double(stream_->framesPlayed) / stream_->rate;
}

void SdlMixerBackend::pauseStream(unsigned id, bool paused) {
    std::lock_guard<std::mutex> hold(stream_->lock);
    if (id != 0 && id == stream_->id) stream_->paused = paused;
}

void SdlMixerBackend::closeStream(unsigned id) {
    {
        std::lock_guard<std::mutex> hold(stream_->lock);
        if (id == 0 || id != stream_->id) return;
        stream_->id = 0;
        stream_->samples.clear();
        stream_->samples.shrink_to_fit();
    }
    if (g_deviceOpen) Mix_SetPostMix(nullptr, nullptr);
}

void SdlMixerBackend::suspendStreams(bool suspended) {
    std::lock_guard<std::mutex> hold(stream_->lock);
    // Kept apart from paused, so waking does not resume a stream that was paused by its id.
    stream_->suspended = suspended;
}

void SdlMixerBackend::setEffectsVolume(float v) {
    effectsVolume_ = std::min(1.0f, std::max(0.0f, v));
    if (!g_deviceOpen) return;
    // Recomputed from each slot's own gain: gain 0.5 at effects volume 0.5 gives 0.25, which is 32
    // of the mixer's 128.
    for (size_t ch = 0; ch < slots_.size(); ++ch)
        if (slots_[ch].id) Mix_Volume(static_cast<int>(ch), toMixVolume(slots_[ch].gain * effectsVolume_));
}

}  // namespace engine
