/*
 * Sets up a desktop run of the game, drives its frames and tears it down. init() connects logs,
 * storage, audio, the bridge and scene changes to record(), which keeps a time-stamped history and
 * can also write it out as a trace, and then chooses how to draw. launch() starts the game,
 * frame() advances it, and shutdown() ends the run. setGame() has to come before init(), which
 * builds the bridge host from the game entry. That entry and the pack sizes are held outside the
 * platform object, so they remain for a later run.
 */
#include "engine/platform/Platform.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/bridge/JniHelper.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/platform/Application.h"
#include "engine/image/Image.h"
#include "engine/platform/Gles2Headless.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/LibraryLogs.h"
#include "engine/platform/SdlWindow.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/Gles2Backend.h"
#include "engine/storage/UserDefault.h"
#include "engine/text/FreeTypeRasterizer.h"
#include "engine/texture/TextureCache.h"

namespace engine {

namespace {
Platform* g_platform = nullptr;
// The GL backend the platform installed; another one (a test's) is left alone.
RenderBackend* g_ourBackend = nullptr;

// One FreeType rasterizer for the process: fontconfig starts once, and the faces it
// loaded serve every later run.
void installFonts() {
    // The cast also gives null when no rasterizer is set, so that case installs one too.
    if (dynamic_cast<FreeTypeRasterizer*>(FontRasterizer::instance())) return;
    FontRasterizer::setInstance(std::make_unique<FreeTypeRasterizer>());
}

// Turns a type's symbol name into a short readable one: "N6engine5SceneE" becomes "engine::Scene"
// and then "Scene". A name that cannot be demangled is used as it is.
std::string demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    // __cxa_demangle returns memory from malloc, to be freed by the caller; on failure it is null,
    // which free accepts.
    std::free(d);
    const std::string ns = "engine::";
    for (size_t p; (p = out.find(ns)) != std::string::npos;) out.erase(p, ns.size());
    return out;
}
}  // namespace

// With t = 1.5, kind "scene" and text "Menu" this gives "1.500 scene Menu"; an empty text leaves
// no trailing space.
std::string RunRecord::line() const {
    char buf[32];
    snprintf(buf, sizeof buf, "%.3f", t);
    return std::string(buf) + " " + kind + (text.empty() ? "" : " " + text);
}

Platform* Platform::getInstance() {
    if (!g_platform) g_platform = new Platform();
    return g_platform;
}

Platform* Platform::getInstanceIfExists() { return g_platform; }

namespace {
// A static inside a function is constructed on first use, so the entry may be set even from
// another file's static initialiser.
GameEntry& gameEntry() {
    static GameEntry entry;
    return entry;
}


Platform::PackSizes& packSizes() {
    static Platform::PackSizes sizes;
    return sizes;
}
}  // namespace

void Platform::setGame(GameEntry entry) { gameEntry() = std::move(entry); }

void Platform::setPackSizes(PackSizes sizes) { packSizes() = std::move(sizes); }

const GameEntry& Platform::game() { return gameEntry(); }

double Platform::time() const { return Director::getInstance()->getGameTime(); }

void Platform::record(const std::string& kind, const std::string& text) {
    // The stamp is the director's game time, not the wall clock.
    RunRecord r{time(), kind, text};
    if (opts_.trace && opts_.traceOut) {
        std::string l = r.line();
        fprintf(opts_.traceOut, "%s\n", l.c_str());
        // Flushed line by line, so a process that dies still leaves the trace up to its last
        // record.
        fflush(opts_.traceOut);
    }
    records_.push_back(std::move(r));
}

// Null when the current audio backend is of another type, as with real audio.
RecordingAudioBackend* Platform::recordingAudio() const {
    return dynamic_cast<RecordingAudioBackend*>(SimpleAudioEngine::backend());
}

Platform::Platform() = default;

Platform::~Platform() { tearDownDrawing(); }

bool Platform::init(const PlatformOptions& opts) {
    // A repeated init() starts by dropping the drawing of the previous one, before opts_ changes.
    tearDownDrawing();
    opts_ = opts;
    records_.clear();
    launched_ = false;
    background_ = false;
    drawingError_.clear();
    // The sinks first: made before the director, they outlast it at the tear-down and take
    // the scenes' last lines.
    setLogSink([this](const std::string& line) { record("log", line); });
    setAndroidLogSink([this](int, const std::string& tag, const std::string& text) { record("android", tag + " " + text); });
    // The libraries' lines are "log" records too; a run that is not traced tells their
    // warnings and errors on standard error, once each.
    setLogThread();
    routeLibraryLogs();
    setNoticeSink([this](const std::string& line) {
        if (!opts_.trace) std::fprintf(stderr, "%s\n", line.c_str());
    });
    installFonts();
    Director* d = Director::getInstance();
    // A repeated init() may find the view already there; it is kept and gets the new frame size
    // below.
    if (!d->getOpenGLView()) {
        // the view is the platform's surface; the game gives it its title at launch
        GLView* view = GLView::create("");
        d->setOpenGLView(view);
    }
    d->getOpenGLView()->setFrameSize(opts.width, opts.height);
    Application::setDeviceLanguage(opts.lang);
    if (!opts.contentDir.empty()) FileUtils::getInstance()->setContentRoot(opts.contentDir);
    if (!opts.writableDir.empty()) FileUtils::getInstance()->setWritablePath(opts.writableDir);
    // what a killed run was writing never became a file: its temporaries go
    removeStaleTemporaries(FileUtils::getInstance()->getWritablePath());
    TextureCache::getInstance()->setSizeHint(packSizes() ? packSizes()(opts.manifestFile) : nullptr);


    // The instance of an earlier run goes first and getInstance() comes last, so an instance made
    // there finds the new path and observers in place.
    UserDefault::destroyInstance();
    UserDefault::setFilePath(opts.settingsFile);
    UserDefault::setObservers([this](const std::string& k, const std::string& v) { record("store", "set " + k + " " + v); },
                              [this]() { record("store", "flush"); });
    UserDefault::getInstance();

    if (opts.realAudio) {
        SimpleAudioEngine::setBackend(std::make_unique<SdlMixerBackend>());
    } else {
        SimpleAudioEngine::setBackend(nullptr);
    }
    // Looks the platform up at each call instead of capturing `this`, so a report that comes while
    // no platform exists is dropped.
    SimpleAudioEngine::setObserver([](const char* kind, const std::string& detail) {
        if (Platform* p = Platform::getInstanceIfExists()) p->record(kind, detail);
    });

    host_ = std::make_shared<DesktopHost>(game().activityClass, game().activityMethods);
    host_->observer = [this](const BridgeCall& c) {
        record("bridge", c.method + " " + c.signature + (c.hasArg ? " " + c.arg : ""));
    };
    JniHelper::setBackend(host_);

    d->setSceneObserver([this](Scene* s) { record("scene", sceneName(s)); });
    d->setInputHook([]() { InputQueue::getInstance()->flush(); });
    // False means that the drawing asked for is not available; everything above is set up all the
    // same.
    return setUpDrawing();
}

// Installs the backend for the chosen mode. A mode other than Headless and Window needs none and
// counts as success, though drawing() is then false. On failure drawingError_ tells why and the
// Renderer's backend is left as it was.
bool Platform::setUpDrawing() {
    GLView* view = Director::getInstance()->getOpenGLView();
    // Sizes are rounded to whole pixels and kept at 1 or more: 1280.5 gives 1281, and 0.3 gives 1
    // rather than an empty surface.
    const int w = std::max(1, int(std::lround(opts_.width))), h = std::max(1, int(std::lround(opts_.height)));
    std::unique_ptr<RenderBackend> backend;
    if (opts_.render == RenderMode::Headless) {
        backend = makeHeadlessGlBackend(w, h);
        if (!backend) drawingError_ = "no offscreen GLES2 context (EGL)";
    } else if (opts_.render == RenderMode::Window) {
        window_ = std::make_unique<SdlWindow>();
        if (window_->open("", w, h)) {
            // The drawable can have more pixels than the window size asked for: a window of 800 x
            // 600 with a drawable of 1600 x 1200 gets a frame of 1600 x 1200.
            int dw = 0, dh = 0;
            window_->drawableSize(dw, dh);
            if (dw > 0 && dh > 0) view->setFrameSize(float(dw), float(dh));
            // the running scene keeps its layout, fitted with bars; the next one is built for the new size
            window_->hooks.resized = [](int pw, int ph) {
                if (GLView* v = Director::getInstance()->getOpenGLView()) v->resizeFrame(float(pw), float(ph));
            };
            window_->hooks.background = [this]() { toBackground(); };
            window_->hooks.foreground = [this]() { toForeground(); };
            auto gl = std::make_unique<Gles2Backend>();
            if (gl->ok()) backend = std::move(gl);
            else drawingError_ = "the GLES2 context of the window cannot draw";
        } else {
            drawingError_ = window_->error();
        }
        // A window that cannot be drawn into is closed; its error text has been copied by now.
        if (!backend) window_.reset();
    } else {
        return true;
    }
    if (!backend) {
        log("drawing disabled: %s", drawingError_.c_str());
        return false;
    }
    // Taken before the move hands ownership to the Renderer. The pointer is used for comparison,
    // not to reach the backend.
    g_ourBackend = backend.get();
    Renderer::setBackend(std::move(backend));
    return true;
}

// GL objects go first, while their context is still there; then the window.
void Platform::tearDownDrawing() {
    // With g_ourBackend null this part is skipped, so a second tear-down does nothing. A backend
    // that someone else has put in the Renderer since stays there.
    if (g_ourBackend) {
        if (window_) window_->makeCurrent();
        if (Renderer::backend() == g_ourBackend) Renderer::setBackend(nullptr);
        g_ourBackend = nullptr;
    }
    window_.reset();
}

bool Platform::drawing() const { return g_ourBackend && Renderer::backend() == g_ourBackend; }

bool Platform::saveScreenshot(const std::string& file, std::string& error) {
    RenderBackend* b = Renderer::backend();
    if (b->isNull()) {
        error = "nothing is drawn (no GL backend)";
        return false;
    }
    Image img;
    if (!b->readPixels(img)) {
        error = "the frame could not be read";
        return false;
    }
    // A screen has no transparency: the colour shown is the framebuffer's (premultiplied) one.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const unsigned a = img.rgba[i + 3];
        if (a == 255) continue;
        // Adding 127 before the division rounds to the nearest value: a colour of 255 at alpha 128
        // gives (32640 + 127) / 255 = 128. At alpha 0 the pixel becomes opaque black.
        for (int c = 0; c < 3; ++c) img.rgba[i + c] = uint8_t((img.rgba[i + c] * a + 127) / 255);
        img.rgba[i + 3] = 255;
    }
    if (!img.savePNG(file)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

void Platform::launch() {
    if (launched_) return;
    // Set before the game's code runs, so a launch() called from inside it does nothing. init()
    // clears it again.
    launched_ = true;
    // The application registers itself when constructed, so getInstance() is asked after the
    // native entry has had its chance to make one.
    if (game().nativeAppInit) game().nativeAppInit();
    if (Application* app = Application::getInstance()) {
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
    }
    if (window_) {
        GLView* view = Director::getInstance()->getOpenGLView();
        // Read after the launch, since the view's name is empty until the game sets it.
        window_->setTitle(view ? view->getViewName() : "");
    }
}

void Platform::frame(double seconds) {
    flushLibraryLines();
    Director* d = Director::getInstance();
    // The count from before the loop tells afterwards whether this step drew a picture.
    const unsigned drawn = d->getTotalFrames();
    d->mainLoop(float(seconds));
    // Runs ahead of present(), so a hook that reads the picture back does so before it is handed
    // to the window.
    if (afterFrame) afterFrame();
    // A frame that drew nothing (stopped animation) leaves the last picture up.
    if (window_ && d->getTotalFrames() != drawn) window_->present();
}

// Rounds to whole frames: with a kFrame of 1/60, 0.51 s is 30.6 frames and runs 31. Zero or
// negative time runs none, and the loop stops early once the director has ended.
void Platform::runFor(double seconds) {
    long n = std::lround(seconds / kFrame);
    for (long i = 0; i < n && !Director::getInstance()->hasEnded(); ++i) frame();
}

// The flag lets one call through per change of state, so repeated window events do not notify the
// game twice. Sound is suspended before the game is told.
void Platform::toBackground() {
    if (background_) return;
    background_ = true;
    SimpleAudioEngine::getInstance()->suspendSoundStreams(true);
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void Platform::toForeground() {
    // A run starts in the foreground, so a foreground event with no background before it is
    // ignored.
    if (!background_) return;
    background_ = false;
    SimpleAudioEngine::getInstance()->suspendSoundStreams(false);
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

// A scene with children is named after the actual class of its first child, which tells more than
// a plain Scene holding a layer: a first child of class engine::MenuLayer gives "MenuLayer". An
// empty scene gives its own class, and null gives "".
std::string Platform::sceneName(Scene* scene) {
    if (!scene) return "";
    if (scene->getChildren().empty()) return demangle(typeid(*scene).name());
    Node* layer = scene->getChildren().front();
    return demangle(typeid(*layer).name());
}

std::string Platform::runningSceneName() const { return sceneName(Director::getInstance()->getRunningScene()); }

void Platform::shutdown() {
    // The run's GL objects go while their context is current; then everything of the run
    // at once. The font rasterizer stays for the next run.
    if (g_platform && g_platform->window_) g_platform->window_->makeCurrent();
    flushLibraryLines();
    EngineContext::destroy();
    // Deleted after the context, because the sinks and observers set in init() hold `this` and can
    // still be called while the context is being destroyed.
    delete g_platform;  // its drawing backend and window with it
    g_platform = nullptr;
}

}  // namespace engine
