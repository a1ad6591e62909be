#include "engine/platform/Platform.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/bridge/JniHelper.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputQueue.h"
#include "engine/storage/UserDefault.h"

namespace engine {

namespace {
Platform* g_platform = nullptr;

std::string demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    const std::string ns = "engine::";
    for (size_t p; (p = out.find(ns)) != std::string::npos;) out.erase(p, ns.size());
    return out;
}
}  // namespace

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

double Platform::time() const { return Director::getInstance()->getGameTime(); }

void Platform::record(const std::string& kind, const std::string& text) {
    RunRecord r{time(), kind, text};
    if (opts_.trace && opts_.traceOut) {
        std::string l = r.line();
        fprintf(opts_.traceOut, "%s\n", l.c_str());
        fflush(opts_.traceOut);
    }
    records_.push_back(std::move(r));
}

RecordingAudioBackend* Platform::recordingAudio() const {
    return dynamic_cast<RecordingAudioBackend*>(SimpleAudioEngine::backend());
}

void Platform::init(const PlatformOptions& opts) {
    opts_ = opts;
    records_.clear();
    launched_ = false;
    Director* d = Director::getInstance();
    if (!d->getOpenGLView()) {
        // the view is the platform's surface; the game gives it its title at launch
        GLView* view = GLView::create("");
        d->setOpenGLView(view);
    }
    d->getOpenGLView()->setFrameSize(opts.width, opts.height);
    Application::setDeviceLanguage(opts.lang);
    if (!opts.contentDir.empty()) FileUtils::getInstance()->setContentRoot(opts.contentDir);
    if (!opts.writableDir.empty()) FileUtils::getInstance()->setWritablePath(opts.writableDir);

    setLogSink([this](const std::string& line) { record("log", line); });
    setAndroidLogSink([this](int, const std::string& tag, const std::string& text) { record("android", tag + " " + text); });

    UserDefault::destroyInstance();
    UserDefault::setFilePath(opts.settingsFile);
    UserDefault::setObservers([this](const std::string& k, const std::string& v) { record("store", "set " + k + " " + v); },
                              [this]() { record("store", "flush"); });
    UserDefault::getInstance();

    if (opts.realAudio) SimpleAudioEngine::setBackend(std::make_unique<SdlMixerBackend>());
    else SimpleAudioEngine::setBackend(nullptr);
    SimpleAudioEngine::setObserver([](const char* kind, const std::string& detail) {
        if (Platform* p = Platform::getInstanceIfExists()) p->record(kind, detail);
    });

    host_ = std::make_shared<DesktopHost>();
    host_->observer = [this](const BridgeCall& c) {
        record("bridge", c.method + " " + c.signature + (c.hasArg ? " " + c.arg : ""));
    };
    JniHelper::setBackend(host_);

    d->setSceneObserver([this](Scene* s) { record("scene", sceneName(s)); });
    d->setInputHook([]() { InputQueue::getInstance()->flush(); });
}

void Platform::launch() {
    if (launched_) return;
    launched_ = true;
    nativeAppInit();
    if (Application* app = Application::getInstance()) {
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
    }
}

void Platform::frame() {
    Director::getInstance()->mainLoop(float(kFrame));
    if (afterFrame) afterFrame();
}

void Platform::runFor(double seconds) {
    long n = std::lround(seconds / kFrame);
    for (long i = 0; i < n && !Director::getInstance()->hasEnded(); ++i) frame();
}

void Platform::toBackground() {
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void Platform::toForeground() {
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

std::string Platform::sceneName(Scene* scene) {
    if (!scene) return "";
    if (scene->getChildren().empty()) return demangle(typeid(*scene).name());
    Node* layer = scene->getChildren().front();
    return demangle(typeid(*layer).name());
}

std::string Platform::runningSceneName() const { return sceneName(Director::getInstance()->getRunningScene()); }

void Platform::shutdown() {
    InputQueue::getInstance()->clear();
    Director::reset();
    delete Application::getInstance();
    JniHelper::setBackend(nullptr);
    SimpleAudioEngine::setObserver(nullptr);
    UserDefault::setObservers(nullptr, nullptr);
    UserDefault::destroyInstance();
    setLogSink(nullptr);
    setAndroidLogSink(nullptr);
    resetMissingLog();
    AutoreleasePool::getInstance()->clear();
    delete g_platform;
    g_platform = nullptr;
}

}  // namespace engine
