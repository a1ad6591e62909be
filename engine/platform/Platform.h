#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/JniHelper.h"
#include "engine/texture/TextureCache.h"

namespace engine {

class DesktopHost;
class RecordingAudioBackend;
class Scene;
class Node;
class SdlWindow;

// Where the frames are drawn: nowhere (the null backend counts draw calls), an offscreen
// GLES2 surface of the frame size, or an SDL window with its GLES2 context.
enum class RenderMode { None, Headless, Window };

// What the game hands the platform at start-up: the native initialisation entry that
// creates its Application, and the activity class and static methods it calls (the desktop
// bridge host knows exactly these).
struct GameEntry {
    void (*nativeAppInit)() = nullptr;
    std::string activityClass;
    std::vector<ActivityMethod> activityMethods;
};

// What the platform records of a run; also printed as the trace.
struct RunRecord {
    double t = 0;
    std::string kind;  // log, android, bridge, sound, music, store, scene
    std::string text;
    std::string line() const;  // "T kind text"
};

struct PlatformOptions {
    float width = 1024, height = 768;  // frame size in pixels
    std::string lang;                  // device language code; "" reads the environment
    std::string settingsFile;          // "" keeps the settings in memory
    std::string contentDir;            // content pack root
    std::string manifestFile;          // sizes of missing pictures when the pack has no "manifest.txt"
    std::string writableDir;           // photos and other written files
    bool realAudio = false;            // SDL_mixer instead of the recording backend
    RenderMode render = RenderMode::None;
    bool trace = false;                // print records as they happen
    FILE* traceOut = stdout;
};

// Runs the game's application frame by frame at 1/60 s: the desktop program and the
// tests both stand on it.
class Platform {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static Platform* getInstance();
    static Platform* getInstanceIfExists();
    // The game the platform runs, for every later run of the process; without one a launch
    // creates no application and the bridge host knows no method.
    static void setGame(GameEntry entry);
    static const GameEntry& game();
    // How a run learns the sizes of the pictures its pack lacks: called at every init once the
    // content root is set, with PlatformOptions::manifestFile. The program hands it over at
    // start-up, for every later run of the process (the engine reads no manifest itself);
    // without one a missing picture has no known size.
    using PackSizes = std::function<TextureCache::SizeHint(const std::string& fallbackManifest)>;
    static void setPackSizes(PackSizes sizes);
    // Sets up the engine (view, fonts, store, audio, bridge, records, drawing). Call once per
    // run. False when the drawing asked for could not be had (drawingError() says why): the
    // run then goes on with the null backend.
    bool init(const PlatformOptions& opts);
    // Native entry, GL context attributes, launch step; the window takes the view's name.
    void launch();
    // One frame of `seconds` of game time (1/60 s unless a window paces it by the wall
    // clock); afterFrame runs before a window shows the new picture.
    void frame(double seconds = kFrame);
    void runFor(double seconds);
    double time() const;
    // Each runs its step only on a change: a second background without a foreground is ignored.
    void toBackground();
    void toForeground();
    bool inBackground() const { return background_; }
    // Ends the run: scenes and singletons of the engine are dropped.
    static void shutdown();

    DesktopHost* host() const { return host_.get(); }
    RecordingAudioBackend* recordingAudio() const;
    const std::vector<RunRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    void record(const std::string& kind, const std::string& text);
    const PlatformOptions& options() const { return opts_; }
    void setTrace(bool on) { opts_.trace = on; }

    // The window of RenderMode::Window (nullptr otherwise).
    SdlWindow* window() const { return window_.get(); }
    // Whether frames are drawn by GL (headless or in the window).
    bool drawing() const;
    const std::string& drawingError() const { return drawingError_; }
    // Writes the last drawn frame as an opaque PNG; false with a reason when it cannot.
    bool saveScreenshot(const std::string& file, std::string& error);

    // Class name of the running scene's layer ("" when none).
    static std::string sceneName(Scene* scene);
    std::string runningSceneName() const;
    // Hook run after each frame (screenshots, scripts).
    std::function<void()> afterFrame;

private:
    Platform();
    ~Platform();
    bool setUpDrawing();
    void tearDownDrawing();

    PlatformOptions opts_;
    std::shared_ptr<DesktopHost> host_;
    std::vector<RunRecord> records_;
    bool launched_ = false;
    bool background_ = false;
    std::unique_ptr<SdlWindow> window_;
    std::string drawingError_;
};

}  // namespace engine
