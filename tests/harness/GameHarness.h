#pragma once
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {
class Node;
class DesktopHost;
class RecordingAudioBackend;
}  // namespace engine

// Drives the real game headless: a 1/60 s clock, injected touches and keys,
// and the records of the log, the sounds, the store and the activity calls.
class GameHarness {
public:
    struct Options {
        float width = 1024, height = 768;
        std::string lang = "en";
        std::string date = "2026-06-15T10:00:00";  // local time the game reads
        long seed = 1;
        std::string settingsFile;  // "" = in-memory store
        std::string contentDir;    // "" = the generated placeholder pack
        std::string writableDir = "/tmp/pemo-tests";  // photos and other written files
        bool launch = true;        // run the launch step at construction
    };
    GameHarness();
    explicit GameHarness(const Options& o);
    ~GameHarness();

    void launch();
    void step(double seconds);   // whole frames of 1/60 s
    void frames(int n);
    // Runs until the running layer's class name is `name` or `maxSeconds` pass; true on success.
    bool runUntilScene(const std::string& name, double maxSeconds = 20);
    double time() const;

    // Points in design coordinates, origin bottom-left.
    void tap(float x, float y);  // down now, up one frame later
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void cancelTouches();  // every finger down is cancelled, as when the window loses focus
    void drag(float x1, float y1, float x2, float y2, double seconds, int id = 0);
    void back();  // Back key pressed and released
    void toBackground();
    void toForeground();

    std::string sceneName() const;            // class of the running scene's layer
    engine::Node* layer() const;              // the running scene's layer
    std::vector<std::string> scenes() const;  // scene names in order of taking the stage

    const std::vector<engine::RunRecord>& records() const;
    std::vector<std::string> logLines() const;
    bool logged(const std::string& line) const;
    std::vector<std::string> sounds() const;  // effect paths played, in order
    bool soundPlayed(const std::string& path) const;
    double timeOf(const std::string& kind, const std::string& text) const;  // first record, -1 if none
    std::vector<std::string> bridgeLines() const;  // "method signature [arg]"
    engine::DesktopHost* host() const;
    engine::RecordingAudioBackend* audio() const;
    void clearRecords();

    static std::string defaultContentDir();

private:
    Options opts_;
};
