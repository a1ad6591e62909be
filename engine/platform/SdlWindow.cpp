/*
 * Holds SDL's video subsystem, one window and its GLES2 context, and turns SDL events into
 * InputQueue calls and hook calls. open() acquires the three in that order and close() releases
 * them in reverse, with a member recording each, so the same code unwinds an open() that failed
 * halfway. pollEvents() passes pending events to handleEvent(), which keeps the mouse, finger and
 * background state that freeTouchId() and cancelTouches() rely on. Positions are first brought to
 * drawable pixels, then touch() maps them to design coordinates.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/event/Event.h"
#include "engine/platform/EglHeadless.h"
#include "engine/platform/InputQueue.h"

namespace engine {

namespace {
// touch() takes these as a plain int, and a value other than the first three is handled as a
// cancel.
enum Phase { BEGAN, MOVED, ENDED, CANCELLED };
}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const std::string& title, int width, int height) {
    close();
    // close() leaves the error and the close request alone, so a new attempt has to reset both
    // itself.
    error_.clear();
    closeRequested_ = false;
    // Mesa gives GLES2 on X11 only through EGL; SDL would otherwise ask GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Touches and the mouse are told apart here: no synthetic events either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // An EGL display of our own stays initialised for the process: Mesa's driver then stays
    // loaded when SDL terminates its display (unloading it strands what the driver holds).
    EglHeadless::available();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // Set only once SDL has started, so that close() gives back the video subsystem just when it
    // was really taken.
    videoStarted_ = true;
    // With no display SDL falls back to a driver that shows nothing: a window nobody sees is
    // a failure unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL_GetHint also sees the SDL_VIDEODRIVER environment variable, so the driver can be named
    // there or by a hint.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool invisible = driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    if (invisible && !(asked && *asked)) {
        error_ = "no display (DISPLAY is not set; SDL_VIDEODRIVER=offscreen runs a window without one)";
        close();
        return false;
    }
    // The attributes must be in place before the window is created, because SDL picks the window's
    // pixel format from them. The reset drops values set earlier in the process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        // The message is copied before close(), whose own SDL calls could replace SDL's last
        // error.
        error_ = std::string("SDL window: ") + SDL_GetError();
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("GLES2 context: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, SDL_GLContext(context_));
    SDL_GL_SetSwapInterval(1);  // vsync where there is one; the frame clock paces anyway
    return true;
}

// Each step tests its own member and clears it, so this may run twice, after a partial open() or
// with nothing open. The context goes before its window, and the window before the video
// subsystem. error_ survives because the failure paths in open() set it before calling here.
void SdlWindow::close() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(SDL_GLContext(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        // Shuts SDL down completely only when no subsystem is left, so audio still running
        // elsewhere in the process keeps it alive.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    mouseButton_ = 0;
    fingers_.clear();
    background_ = false;
}

void SdlWindow::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string SdlWindow::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

// Gives 0 by 0 when there is no window.
void SdlWindow::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlWindow::makeCurrent() {
    if (context_) SDL_GL_MakeCurrent(window_, SDL_GLContext(context_));
}

void SdlWindow::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Empties the queue even after a close request. The request stays set until the next open(), so
// later calls return false too.
bool SdlWindow::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !closeRequested_;
}

// Finds the lowest id not in use, counting 0 as taken while a mouse button is held. With the mouse
// down and fingers on 1 and 3, the result is 2. Ids of lifted fingers are used again.
int SdlWindow::freeTouchId() const {
    for (int id = 0;; ++id) {
        bool used = id == 0 && mouseButton_ != 0;
        for (const auto& kv : fingers_) used = used || kv.second.id == id;
        if (!used) return id;
    }
}

void SdlWindow::touch(int phase, int id, float px, float py) {
    GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view the point cannot be mapped, so the event is dropped while the caller's own
    // tracking carries on.
    if (!view) return;
    const Vec2 p = view->pixelToDesign(px, py);
    InputQueue* q = InputQueue::getInstance();
    switch (phase) {
        case BEGAN: q->touchBegan(id, p); break;
        case MOVED: q->touchMoved(id, p); break;
        case ENDED: q->touchEnded(id, p); break;
        default: q->touchCancelled(id, p); break;
    }
}

// A touch still down when the window goes away never sees its release.
void SdlWindow::cancelTouches() {
    // No event supplies a position here, so the last recorded one is sent. Clearing the state
    // afterwards makes a late move or release of the same touch be ignored.
    if (mouseButton_) touch(CANCELLED, 0, mouseX_, mouseY_);
    mouseButton_ = 0;
    for (const auto& kv : fingers_) touch(CANCELLED, kv.second.id, kv.second.x, kv.second.y);
    fingers_.clear();
}

void SdlWindow::handleEvent(const SDL_Event& e) {
    // Mouse coordinates are in window points; the frame is in drawable pixels.
    auto toPixels = [this](int x, int y, float& px, float& py) {
        // Scales by drawable size over window size: x = 100 in a window 800 wide with a drawable
        // of 1600 gives 200. A zero window size leaves the value unscaled instead of dividing by
        // zero.
        int ww = 0, wh = 0, dw = 0, dh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        drawableSize(dw, dh);
        px = ww > 0 ? float(x) * float(dw) / float(ww) : float(x);
        py = wh > 0 ? float(y) * float(dh) / float(wh) : float(y);
    };
    // SDL reports finger positions as fractions of the window, so 0.25 across a 1600-pixel
    // drawable is 400.
    auto fingerPixels = [this](float nx, float ny, float& px, float& py) {
        int dw = 0, dh = 0;
        drawableSize(dw, dh);
        px = nx * float(dw);
        py = ny * float(dh);
    };
    switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (window_ && e.window.windowID != SDL_GetWindowID(window_)) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = 0, h = 0;
                    drawableSize(w, h);
                    if (w > 0 && h > 0 && hooks.resized) hooks.resized(w, h);
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Minimising can bring both events; the flag lets the first through, so the
                    // hook runs once per change. Held touches are cancelled before the hook runs.
                    if (background_) break;
                    background_ = true;
                    cancelTouches();
                    if (hooks.background) hooks.background();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!background_) break;
                    background_ = false;
                    if (hooks.foreground) hooks.foreground();
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The first button pressed keeps touch 0 until that same button is released. Left
            // down, right down, right up, left up gives one began and one ended.
            if (e.button.which == SDL_TOUCH_MOUSEID || mouseButton_ != 0) break;
            mouseButton_ = e.button.button;
            toPixels(e.button.x, e.button.y, mouseX_, mouseY_);
            touch(BEGAN, 0, mouseX_, mouseY_);
            break;
        case SDL_MOUSEMOTION:
            // Movement with no button held is hovering and makes no touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || mouseButton_ == 0) break;
            toPixels(e.motion.x, e.motion.y, mouseX_, mouseY_);
            touch(MOVED, 0, mouseX_, mouseY_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != mouseButton_) break;
            toPixels(e.button.x, e.button.y, mouseX_, mouseY_);
            touch(ENDED, 0, mouseX_, mouseY_);
            mouseButton_ = 0;
            break;
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingers_.count(e.tfinger.fingerId)) break;
            Finger f;
            f.id = freeTouchId();
            fingerPixels(e.tfinger.x, e.tfinger.y, f.x, f.y);
            // Stored under SDL's finger id so that later events find the touch id, and a cancel
            // finds the latest position.
            fingers_[e.tfinger.fingerId] = f;
            touch(BEGAN, f.id, f.x, f.y);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || it == fingers_.end()) break;
            fingerPixels(e.tfinger.x, e.tfinger.y, it->second.x, it->second.y);
            touch(e.type == SDL_FINGERUP ? ENDED : MOVED, it->second.id, it->second.x, it->second.y);
            // Erased after touch(), which still reads the entry through the iterator.
            if (e.type == SDL_FINGERUP) fingers_.erase(it);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is skipped, so holding the key down gives a single press.
            if (e.key.repeat || (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK)) break;
            if (e.type == SDL_KEYDOWN) InputQueue::getInstance()->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
            else InputQueue::getInstance()->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
            break;
        default: break;
    }
}

}  // namespace engine
