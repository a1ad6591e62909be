#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DesktopHost;
class RecordingAudioBackend;
class Scene;
class Node;

// Defined by the game: the native initialisation entry that creates its Application.
void nativeAppInit();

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
    std::string writableDir;           // photos and other written files
    bool realAudio = false;            // SDL_mixer instead of the recording backend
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
    // Sets up the engine (view, store, audio, bridge, records). Call once per run.
    void init(const PlatformOptions& opts);
    // Native entry, GL context attributes, launch step.
    void launch();
    void frame();
    void runFor(double seconds);
    double time() const;
    void toBackground();
    void toForeground();
    // Ends the run: scenes and singletons of the engine are dropped.
    static void shutdown();

    DesktopHost* host() const { return host_.get(); }
    RecordingAudioBackend* recordingAudio() const;
    const std::vector<RunRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    void record(const std::string& kind, const std::string& text);
    const PlatformOptions& options() const { return opts_; }
    void setTrace(bool on) { opts_.trace = on; }

    // Class name of the running scene's layer ("" when none).
    static std::string sceneName(Scene* scene);
    std::string runningSceneName() const;
    // Hook run after each frame (screenshots, scripts).
    std::function<void()> afterFrame;

private:
    Platform() = default;
    PlatformOptions opts_;
    std::shared_ptr<DesktopHost> host_;
    std::vector<RunRecord> records_;
    bool launched_ = false;
};

}  // namespace engine
