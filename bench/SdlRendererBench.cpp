// The same scenes through SDL2's own 2D renderer on its GLES2 backend, drawn into a target
// texture of a hidden window, the frame finished each time; and the two side by side.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "SpriteScenes.h"

// On failure why holds the reason. On success one frame has already been drawn, which keeps
// first-use costs out of the callers' timed loops.
bool SdlSprites::start(int textureCount, std::string& why) {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // off by default once a driver is named
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    window_ = SDL_CreateWindow("bench", 0, 0, SpriteField::kWidth, SpriteField::kHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                        : nullptr;
    SDL_RendererInfo info{};
    // The driver hint is only a preference and SDL may fall back to another renderer, so the name
    // is checked.
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || SDL_strcmp(info.name, "opengles2") != 0) {
        why = "no SDL_Renderer on GLES2";
        stop();
        return false;
    }
    // Creating the renderer made its context current; it is kept so that activate() can return to
    // it.
    context_ = SDL_GL_GetCurrentContext();
    finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, SpriteField::kWidth,
                                SpriteField::kHeight);
    // The target stays set for every later frame, so nothing needs presenting to the hidden
    // window.
    SDL_SetRenderTarget(renderer_, target_);
    field_ = SpriteField(2000, textureCount);
    // textures_ keeps the order of field_.textures, because a sprite's texture number indexes it
    // in frame().
    for (const engine::Image& img : field_.textures) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width,
                                           img.height);
        // The pitch is in bytes, four to a pixel: a row of 32 pixels takes 128.
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures_.push_back(t);
    }
    time_ = 0;
    frame();
    return true;
}

void SdlSprites::frame() {
    const float half = SpriteField::kSpriteSize / 2.0f;
    // A fixed step, not the clock, moves the sprites, so a given frame number draws the same
    // picture however long frames take.
    time_ += 1.0f / 60;
    const float f = SpriteField::leg(time_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // The field stores centres and SDL wants the top-left corner: with half at 16, a centre at
    // (100, 100) gives (84, 652).
    for (const SpriteField::Sprite& s : field_.sprites) {
        // SDL's y grows downwards.
        const SDL_FRect dst{s.x + s.dx * f - half, SpriteField::kHeight - (s.y + s.dy * f) - half,
                            float(SpriteField::kSpriteSize), float(SpriteField::kSpriteSize)};
        SDL_RenderCopyF(renderer_, textures_[size_t(s.texture)], nullptr, &dst);
    }
    // With batching the copies are only queued; without the flush, glFinish would return before
    // they were even submitted.
    SDL_RenderFlush(renderer_);
    if (finish_) finish_();
}

// Needed before frame() or stop() if the engine's context was current in between, as GL calls go
// to whichever context is current.
void SdlSprites::activate() {
    // SDL skips a make-current it believes done; another context was made current behind it.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_MakeCurrent(window_, SDL_GLContext(context_));
}

// Textures go before the renderer that owns them, since destroying it frees them too, and the
// renderer before its window. The null checks let start() call this with only some handles made.
void SdlSprites::stop() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    textures_.clear();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    target_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

void BM_SdlRenderer(benchmark::State& state) {
    SdlSprites sdl;
    std::string why;
    if (!sdl.start(int(state.range(0)), why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) sdl.frame();
    sdl.stop();
}

// Counts the calling thread alone: work on a driver's own threads shows only in the wall time.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Our frame and SDL's taken in turn, each pair measured on its own, so that a change of the
// machine's load reaches both sides of a ratio alike; the medians of the pairs' ratios.
void BM_SpritePair(benchmark::State& state) {
    const int textureCount = int(state.range(0));
    const bool gl = state.range(1) != 0;
    EngineSprites ours;
    SdlSprites sdl;
    std::string why;
    if (!sdl.start(textureCount, why) || !ours.start(textureCount, gl, why)) {
        state.SkipWithError(why.c_str());
        ours.stop();
        sdl.stop();
        return;
    }
    std::vector<double> cpuRatio, wallRatio, oursCpu, sdlCpu;
    for (auto _ : state) {
        double cpu[2] = {0, 0}, wall[2] = {0, 0};
        // Side 0 is ours and side 1 is SDL's, in cpu and wall alike.
        for (int side = 0; side < 2; ++side) {
            // The context switch stays out of both measurements: the benchmark's timer is paused
            // and the pair's own clocks are read only afterwards.
            state.PauseTiming();
            if (side == 0) ours.activate();
            else sdl.activate();
            state.ResumeTiming();
            const double c0 = threadSeconds(), w0 = wallSeconds();
            if (side == 0) ours.frame();
            else sdl.frame();
            cpu[side] = threadSeconds() - c0;
            wall[side] = wallSeconds() - w0;
        }
        // A pair whose SDL reading is zero on either clock is left out of both ratios, which
        // avoids a division by zero.
        if (cpu[1] > 0 && wall[1] > 0) {
            cpuRatio.push_back(cpu[0] / cpu[1]);
            wallRatio.push_back(wall[0] / wall[1]);
        }
        oursCpu.push_back(cpu[0] * 1e6);
        sdlCpu.push_back(cpu[1] * 1e6);
    }
    // The median of the ratios, not the ratio of the medians: pairs 2/1, 3/3 and 8/4 give 2, while
    // the medians 3 and 3 would give 1. printRatios looks up cpu_ratio and wall_ratio by these
    // names.
    state.counters["cpu_ratio"] = median(cpuRatio);
    state.counters["wall_ratio"] = median(wallRatio);
    state.counters["ours_cpu_us"] = median(oursCpu);
    state.counters["sdl_cpu_us"] = median(sdlCpu);
    state.counters["draw_calls"] = ours.drawCalls();
    // Each side is torn down with its own context current, so that its GL objects are deleted
    // there and not in the other's.
    ours.activate();
    ours.stop();
    sdl.activate();
    sdl.stop();
}

}  // namespace

BENCHMARK(BM_SdlRenderer)->ArgNames({"textures"})->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritePair)->Apply(spriteCases);
