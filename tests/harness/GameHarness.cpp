/*
 * Puts one running game under a test's control by passing nearly every call on to the single
 * Platform instance. Construction sets the clock and the random seed, initialises the platform
 * and, if asked, launches. After that the game moves only when a method runs frames: input is put
 * into the InputQueue and takes effect as later frames run. The query methods filter one shared
 * list of records by kind. Since the platform is shared, a new harness shuts down whatever an
 * earlier one left, so two cannot be used side by side.
 */
#include "harness/GameHarness.h"

#include <algorithm>
#include <cmath>

#include "app/GameApp.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/bridge/JniHelper.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Scene.h"
#include "engine/platform/InputQueue.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/Random.h"
#include "tools/content/PackSizes.h"

using namespace engine;

GameHarness::GameHarness() : GameHarness(Options()) {}

namespace {
// The test program hands the game to the platform at start-up, as the desktop program does.
const bool kGameHandedOver =
    (Platform::setGame(GameApp::entry()), Platform::setPackSizes(&content::packPictureSizes), true);
}  // namespace

GameHarness::GameHarness(const Options& o) : opts_(o) {
    Platform::shutdown();  // nothing left from an earlier test
    time_t t = 0;
    // An empty date, or one that does not parse, skips setFixedTime.
    if (!opts_.date.empty() && LocalDate::parse(opts_.date.c_str(), t)) LocalDate::setFixedTime(t);
    setFixedSeed(opts_.seed);
    PlatformOptions po;
    po.width = opts_.width;
    po.height = opts_.height;
    po.lang = opts_.lang;
    po.settingsFile = opts_.settingsFile;
    po.contentDir = opts_.contentDir.empty() ? defaultContentDir() : opts_.contentDir;
    po.writableDir = opts_.writableDir;
    Platform::getInstance()->init(po);
    // Launching is separate from init so a caller can set things up in between: GlStage turns this
    // option off, installs its renderer backend, then calls launch() itself.
    if (opts_.launch) launch();
}

// GlStage destroys the harness while its GL backend is still set, so this shutdown runs before the
// context goes.
GameHarness::~GameHarness() { Platform::shutdown(); }

std::string GameHarness::defaultContentDir() {
#ifdef PEMO_DEFAULT_CONTENT_DIR
    return PEMO_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

void GameHarness::launch() { Platform::getInstance()->launch(); }

void GameHarness::step(double seconds) { Platform::getInstance()->runFor(seconds); }

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) Platform::getInstance()->frame();
}

bool GameHarness::runUntilScene(const std::string& name, double maxSeconds) {
    // Rounded to whole frames: at 1/60 s a frame, 20 seconds gives 1200.
    long n = std::lround(maxSeconds / Platform::kFrame);
    for (long i = 0; i < n; ++i) {
        // Looks before stepping, so a scene already on stage costs no frame. A pending next scene
        // means a change is still under way, so the wait goes on.
        if (sceneName() == name && !Director::getInstance()->getNextScene()) return true;
        Platform::getInstance()->frame();
    }
    return sceneName() == name;
}

double GameHarness::time() const { return Platform::getInstance()->time(); }

void GameHarness::tap(float x, float y) {
    touchDown(0, x, y);
    // This frame keeps the down and the up apart; a tap therefore moves the clock on by two
    // frames.
    frames(1);
    touchUp(0, x, y);
    frames(1);
}

void GameHarness::touchDown(int id, float x, float y) { InputQueue::getInstance()->touchBegan(id, Vec2(x, y)); }
void GameHarness::touchMove(int id, float x, float y) { InputQueue::getInstance()->touchMoved(id, Vec2(x, y)); }
void GameHarness::touchUp(int id, float x, float y) { InputQueue::getInstance()->touchEnded(id, Vec2(x, y)); }
void GameHarness::cancelTouches() { InputQueue::getInstance()->cancelAllTouches(); }

void GameHarness::drag(float x1, float y1, float x2, float y2, double seconds, int id) {
    touchDown(id, x1, y1);
    frames(1);
    // At least one move, so a zero duration does not divide by zero below. At 1/60 s a frame, 0.5
    // seconds gives 30 moves, 32 frames with the down and the up.
    int n = std::max(1, int(std::lround(seconds / Platform::kFrame)));
    for (int i = 1; i <= n; ++i) {
        // Starts at 1/n and ends at 1: four moves from x 100 to 200 go to 125, 150, 175 and 200.
        float f = float(i) / float(n);
        touchMove(id, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
        frames(1);
    }
    touchUp(id, x2, y2);
    frames(1);
}

void GameHarness::back() {
    // Unlike a tap, press and release are both queued before the same frame.
    InputQueue::getInstance()->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
    InputQueue::getInstance()->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
    frames(1);
}

void GameHarness::toBackground() { Platform::getInstance()->toBackground(); }
void GameHarness::toForeground() { Platform::getInstance()->toForeground(); }

std::string GameHarness::sceneName() const { return Platform::getInstance()->runningSceneName(); }

Node* GameHarness::layer() const {
    Scene* s = Director::getInstance()->getRunningScene();
    // Null when no scene runs or the scene has no children, so callers must check.
    return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
}

std::vector<std::string> GameHarness::scenes() const {
    std::vector<std::string> out;
    for (const auto& r : records())
        if (r.kind == "scene") out.push_back(r.text);
    return out;
}

const std::vector<RunRecord>& GameHarness::records() const { return Platform::getInstance()->records(); }

std::vector<std::string> GameHarness::logLines() const {
    std::vector<std::string> out;
    for (const auto& r : records())
        if (r.kind == "log") out.push_back(r.text);
    return out;
}

bool GameHarness::logged(const std::string& line) const {
    auto l = logLines();
    // The whole line must match, not a part of it.
    return std::find(l.begin(), l.end(), line) != l.end();
}

std::vector<std::string> GameHarness::sounds() const {
    std::vector<std::string> out;
    for (const auto& r : records())
        if (r.kind == "sound") out.push_back(r.text);
    return out;
}

bool GameHarness::soundPlayed(const std::string& path) const {
    auto s = sounds();
    return std::find(s.begin(), s.end(), path) != s.end();
}

double GameHarness::timeOf(const std::string& kind, const std::string& text) const {
    for (const auto& r : records())
        if (r.kind == kind && r.text == text) return r.t;
    return -1;
}

std::vector<std::string> GameHarness::bridgeLines() const {
    std::vector<std::string> out;
    for (const auto& r : records())
        if (r.kind == "bridge") out.push_back(r.text);
    return out;
}

DesktopHost* GameHarness::host() const { return Platform::getInstance()->host(); }
RecordingAudioBackend* GameHarness::audio() const { return Platform::getInstance()->recordingAudio(); }
// Empties the list behind scenes, logLines, sounds, bridgeLines and timeOf alike. Clearing before
// an action leaves only what follows it to compare.
void GameHarness::clearRecords() { Platform::getInstance()->clearRecords(); }
