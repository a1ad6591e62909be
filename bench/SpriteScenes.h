#pragma once
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SpriteField.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The 2,000-sprite field of SpriteField drawn by the engine (its platform, actions, visit,
// batching and backend; into the headless GL surface or the null backend) ...
class EngineSprites {
public:
    // False with the reason when it cannot draw as asked.
    bool start(int textureCount, bool gl, std::string& why);
    // One frame, finished (glFinish) with GL.
    void frame();
    // Makes the engine's GL context current again (after another one was).
    void activate();
    void stop();
    int drawCalls() const;
    int sprites() const;

private:
    bool gl_ = false;
    bool started_ = false;
    std::string folder_;
};

// ... and by SDL2's own 2D renderer on its GLES2 backend into a target texture of a hidden
// window (SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise).
class SdlSprites {
public:
    bool start(int textureCount, std::string& why);
    void frame();
    // Makes SDL's GL context current again (after another one was).
    void activate();
    void stop();

private:
    SpriteField field_{0, 0};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    void* context_ = nullptr;
    void (*finish_)() = nullptr;
    float time_ = 0;
};

// The sprite cases: 1 or 20 textures, with GL or on the null backend.
inline void spriteCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"textures", "gl"})->Args({1, 1})->Args({20, 1})->Args({1, 0})->Args({20, 0});
    b->Unit(benchmark::kMicrosecond);
}
