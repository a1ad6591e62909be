#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

// A resizable SDL2 window with a current OpenGL ES 2.0 context, and its events turned
// into the game's input: mouse presses are touch 0, touch-screen fingers are touches of
// their own, Escape and the Android back key are the back key. Points go through the
// Director's view (pixelToDesign) at the drawable size.
class SdlWindow {
public:
    struct Hooks {
        std::function<void()> background;  // minimised or focus lost
        std::function<void()> foreground;  // restored or focus gained
        std::function<void(int, int)> resized;  // new drawable size in pixels
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video (X11 through EGL, or any driver SDL picks, e.g. "offscreen"),
    // opens the window and makes its GLES2 context current. False with error() on failure.
    bool open(const std::string& title, int width, int height);
    void close();
    bool isOpen() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    void setTitle(const std::string& title);
    std::string title() const;
    void drawableSize(int& width, int& height) const;
    void makeCurrent();
    void present();

    // Handles every pending event; false once the window was asked to close.
    bool pollEvents();
    void handleEvent(const SDL_Event& e);
    bool closeRequested() const { return closeRequested_; }
    int activeFingers() const { return int(fingers_.size()); }
    SDL_Window* handle() const { return window_; }

    Hooks hooks;

private:
    int freeTouchId() const;
    void touch(int phase, int id, float px, float py);
    void cancelTouches();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    bool closeRequested_ = false;
    bool background_ = false;  // minimised or unfocused since the last foreground
    int mouseButton_ = 0;  // the button holding touch 0; 0 = none
    float mouseX_ = 0, mouseY_ = 0;
    struct Finger {
        int id = 0;
        float x = 0, y = 0;  // pixels, origin top-left
    };
    std::map<int64_t, Finger> fingers_;  // by SDL finger id
    std::string error_;
};

}  // namespace engine
