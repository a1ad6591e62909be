// The same scenes through SDL2's own 2D renderer on its GLES2 backend, drawn into a target
// texture of a hidden window (SDL's offscreen video driver unless SDL_VIDEODRIVER says
// otherwise), the frame finished each time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "SpriteField.h"

namespace {

// The argument is the number of textures. Both early returns go through SkipWithError, so a
// machine without this backend reports an error instead of a figure.
void BM_SdlRenderer(benchmark::State& state) {
    const int textureCount = int(state.range(0));
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // off by default once a driver is named
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, SpriteField::kWidth, SpriteField::kHeight,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_RendererInfo info{};
    // The driver hint is only a preference: SDL may hand back a renderer on another backend, so
    // the name is compared to keep that one from being timed.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengles2") != 0) {
        state.SkipWithError("no SDL_Renderer on GLES2");
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Looked up through SDL, so no GL header is needed here; a null result only leaves out the
    // wait in frame().
    auto glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                            SpriteField::kWidth, SpriteField::kHeight);
    SDL_SetRenderTarget(renderer, target);

    SpriteField field(2000, textureCount);
    std::vector<SDL_Texture*> textures;
    for (const engine::Image& img : field.textures) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width,
                                           img.height);
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures.push_back(t);
    }

    const float half = SpriteField::kSpriteSize / 2.0f;
    float time = 0;
    // Time moves by a fixed 1/60 s a call, not by the clock, so the n-th frame shows the same
    // picture however fast the machine is.
    auto frame = [&]() {
        time += 1.0f / 60;
        const float f = SpriteField::leg(time);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // The rectangle is given by its top-left corner: a centre at (100, 100) with f = 0 gives x
        // = 84 and y = 768 - 100 - 16 = 652.
        for (const SpriteField::Sprite& s : field.sprites) {
            // SDL's y grows downwards.
            const SDL_FRect dst{s.x + s.dx * f - half, SpriteField::kHeight - (s.y + s.dy * f) - half,
                                float(SpriteField::kSpriteSize), float(SpriteField::kSpriteSize)};
            SDL_RenderCopyF(renderer, textures[size_t(s.texture)], nullptr, &dst);
        }
        // Batching only queues the copies; the flush passes them to GL, and without it glFinish
        // could return before they were drawn.
        SDL_RenderFlush(renderer);
        if (glFinish) glFinish();
    };
    // One frame before timing starts, so first-use work stays out of the result.
    frame();
    for (auto _ : state) frame();

    // Textures go before their renderer, as destroying it frees them too.
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_SdlRenderer)->ArgNames({"textures"})->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
