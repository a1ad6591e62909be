// The window: its events as the game's input and lifecycle (in this process, on SDL's
// offscreen video driver), and the program in a window under Xvfb taking the same
// screenshots as headless.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/event/Event.h"
#include "engine/image/Image.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/platform/EglHeadless.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlWindow.h"
#include "engine/renderer/Renderer.h"
#include "engine/text/FreeTypeRasterizer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"
#include "frame/LocalDate.h"
#include "frame/Management.h"
#include "frame/Random.h"
#include "frame/SceneTable.h"
#include "frame/TempDir.h"
#include "harness/TextFile.h"

// POSIX leaves this declaration to the program; runPemo reads it to build the child's environment.
extern char** environ;

using namespace engine;

namespace {

using textfile::readText;

std::string contentDir() {
#ifdef PEMO_DEFAULT_CONTENT_DIR
    // The build can name the pack it made; without that, the path is relative and depends on the
    // folder the tests are started from.
    return PEMO_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

// Carries the real window's id, as SDL's own events do; every other field stays zero.
SDL_Event windowEvent(SDL_Window* w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w);
    e.window.event = what;
    return e;
}

// A `which` of 0 stands for a real mouse. Passing SDL_TOUCH_MOUSEID instead makes the event look
// like one SDL derived from a finger.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Positions are fractions of the window, 0 to 1 from the top left, not pixels. The default device
// only has to differ from SDL_MOUSE_TOUCHID, which marks touches SDL derives from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

}  // namespace

// What init sets up besides the window: fonts, the manifest's picture sizes, headless drawing.
TEST(PlatformSetup, FontsOncePerProcessAndMissingPicturesSizedByThePacksManifest) {
    TempDir tmp;
    const std::string pack = tmp.path();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before init can look for it. The picture it names is never created, so 123 x 45 can come
    // only from this line.
    std::ofstream(pack + "/manifest.txt") << "picture img/missing_card.png 123 45\n";
    // Platform is shared by the whole process, so whatever an earlier test left set up goes first.
    Platform::shutdown();
    PlatformOptions po;
    po.contentDir = pack;
    Platform::getInstance()->init(po);
    // The pointer is kept past the shutdown below, to be compared with the one the second init
    // ends up with.
    auto* fonts = dynamic_cast<FreeTypeRasterizer*>(FontRasterizer::instance());
    ASSERT_NE(fonts, nullptr);
    Texture2D* card = TextureCache::getInstance()->addImage("img/missing_card.png");
    EXPECT_EQ(card->getPixelsWide(), 123);
    EXPECT_EQ(card->getPixelsHigh(), 45);
    Platform::shutdown();

    po.contentDir = "/nonexistent-pack";
    Platform::getInstance()->init(po);
    EXPECT_EQ(FontRasterizer::instance(), fonts);  // the same rasterizer: fontconfig started once
    Texture2D* other = TextureCache::getInstance()->addImage("img/missing_card.png");
    // The same picture name as before, so this also needs the shutdown to have dropped the earlier
    // 123 pixel texture from the cache.
    EXPECT_EQ(other->getPixelsWide(), 100);  // no manifest: the default card
    std::string error;
    // These options never ask for a render mode: there is nothing to draw with, and a screenshot
    // has to fail with a reason instead of writing a file.
    EXPECT_FALSE(Platform::getInstance()->drawing());
    EXPECT_FALSE(Platform::getInstance()->saveScreenshot(pack + "/none.png", error));
    EXPECT_NE(error.find("no GL"), std::string::npos) << error;
    Platform::shutdown();

    // a pack without a manifest (the real one) takes the sizes of the fallback manifest
    po.manifestFile = pack + "/manifest.txt";
    // The content folder is still the nonexistent one, so the size has to come from manifestFile.
    Platform::getInstance()->init(po);
    Texture2D* sized = TextureCache::getInstance()->addImage("img/missing_card.png");
    EXPECT_EQ(sized->getPixelsWide(), 123);
    EXPECT_EQ(sized->getPixelsHigh(), 45);
    Platform::shutdown();
}

TEST(PlatformSetup, HeadlessScreenshotIsTheOpaqueFrameOfTheFrameSize) {
    if (!EglHeadless::available()) GTEST_SKIP() << "no EGL here";
    TempDir tmp;
    const std::string dir = tmp.path();
    Platform::shutdown();
    PlatformOptions po;
    // 64 x 48 has the 4:3 shape of 1024 x 768, so one pixel is 16 design points each way and the
    // whole scene is in view.
    po.width = 64;
    po.height = 48;
    po.render = RenderMode::Headless;
    Platform* p = Platform::getInstance();
    ASSERT_TRUE(p->init(po)) << p->drawingError();
    EXPECT_TRUE(p->drawing());
    Scene* scene = Scene::create();
    // half-transparent red over the black clear shows dark red; blue on the right third
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 128), 1024, 768));
    // Starts at 682.67 points, which is pixel 42.67: the sample at x = 60 lies in the blue and the
    // one at x = 5 in the red alone.
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 1024.0f / 3, 768);
    blue->setPosition(1024.0f * 2 / 3, 0);
    scene->addChild(blue);
    Director::getInstance()->runWithScene(scene);
    p->frame();
    std::string error;
    ASSERT_TRUE(p->saveScreenshot(dir + "/shot.png", error)) << error;
    Platform::shutdown();
    Image img;
    ASSERT_TRUE(img.loadFile(dir + "/shot.png"));
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    // Rows follow one another without padding, four bytes a pixel: (5, 5) in a 64 wide picture
    // starts at byte (5 * 64 + 5) * 4 = 1300.
    auto px = [&](int x, int y) { return &img.rgba[(size_t(y) * img.width + x) * 4]; };
    // Alpha 128 over black leaves 255 * 128 / 255 = 128 of red, give or take rounding. The alpha
    // checked below must still be 255, not the layer's 128.
    EXPECT_NEAR(px(5, 5)[0], 128, 3);
    EXPECT_EQ(px(5, 5)[2], 0);
    EXPECT_EQ(px(5, 5)[3], 255);
    EXPECT_EQ(px(60, 40)[2], 255);
    EXPECT_EQ(px(60, 40)[3], 255);
}

// The launched game in a 960 x 540 window of SDL's offscreen driver (EGL, no X needed).
class WindowPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        if (!EglHeadless::available()) GTEST_SKIP() << "no EGL here";
        Platform::shutdown();
        Management::releaseManagement();
        time_t t = 0;
        LocalDate::parse("2026-06-15T10:00:00", t);
        LocalDate::setFixedTime(t);
        setFixedSeed(1);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        PlatformOptions po;
        po.width = 960;
        po.height = 540;
        po.lang = "en";
        po.contentDir = contentDir();
        po.writableDir = "/tmp/pemo-tests";
        po.render = RenderMode::Window;
        platform = Platform::getInstance();
        ASSERT_TRUE(platform->init(po)) << platform->drawingError();
        platform->launch();
        win = platform->window();
        ASSERT_NE(win, nullptr);
        view = Director::getInstance()->getOpenGLView();
        platform->frame();
    }
    void TearDown() override {
        Platform::shutdown();
        Management::releaseManagement();
        LocalDate::clearFixedTime();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    // The values are copied out during the callback, so the checks made later don't depend on the
    // Touch objects still being there.
    struct Seen {
        std::string phase;
        int id;
        Vec2 at;
    };
    // Every touch the game's dispatcher hands out, before the scene's own listeners.
    void listenToTouches() {
        auto* l = EventListenerTouchAllAtOnce::create();
        // Makes one callback per phase. It adds an entry for each touch, not for each call, so two
        // fingers reported together give two entries. Keeping `phase` as a bare pointer is fine
        // because the callers pass string literals.
        auto add = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& ts, Event*) {
                for (Touch* t : ts) seen.push_back({phase, t->getID(), t->getLocation()});
            };
        };
        l->onTouchesBegan = add("began");
        l->onTouchesMoved = add("moved");
        l->onTouchesEnded = add("ended");
        l->onTouchesCancelled = add("cancelled");
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -100);
    }
    // Goes straight to the window's handler and not through SDL's queue, so nothing the driver
    // reports can get in between the events of a test.
    void send(const SDL_Event& e) { win->handleEvent(e); }
    int count(const std::string& kind, const std::string& text) const {
        int n = 0;
        // The comparison adds 1 for a record where both kind and text match, else 0.
        for (const RunRecord& r : platform->records()) n += r.kind == kind && r.text == text;
        return n;
    }

    Platform* platform = nullptr;
    SdlWindow* win = nullptr;
    GLView* view = nullptr;
    std::vector<Seen> seen;
};

TEST_F(WindowPlatform, TitledByTheLaunchAndVisibleWidthFollowsTheWindow) {
    EXPECT_EQ(view->getViewName(), "Pemo's Vorlin");
    EXPECT_EQ(win->title(), view->getViewName());
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 960);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 540);
    // fixed height: 768 design points high, as wide as the window's aspect makes it
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 768.0f * 960 / 540, 0.01);
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, 768, 0.01);

    // a resize keeps the running scene's layout; the next scene takes the new one
    SDL_SetWindowSize(win->handle(), 600, 600);
    win->pollEvents();
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 600);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 600);
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 768.0f * 960 / 540, 0.01);
    Director::getInstance()->replaceScene(Scene::create());
    platform->frame();
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 768, 0.01);
    EXPECT_TRUE(platform->drawing());
}

// Resized under the kitchen, the window shows the kitchen whole, scaled, with bars above and
// below; its down button answers where it is drawn; the scene it leads to is built for the
// new shape, a portrait one too.
TEST_F(WindowPlatform, AResizeFitsTheRunningSceneWithBarsAndTheNextSceneTakesTheNewShape) {
    Director* d = Director::getInstance();
    auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) platform->frame();
        return done();
    };
    SceneTable::goTo("kitchen_main");
    ASSERT_TRUE(runUntil([&] { return platform->runningSceneName() == "kitchen_main"; }));
    platform->runFor(1.2);  // the fade in is over
    const Size layout = d->getVisibleSize();
    ASSERT_NEAR(layout.width, 768.0f * 960 / 540, 0.01);

    SDL_SetWindowSize(win->handle(), 720, 540);
    win->pollEvents();
    EXPECT_EQ(d->getVisibleSize(), layout);
    platform->frame();
    Image shot;
    ASSERT_TRUE(Renderer::backend()->readPixels(shot));
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 540);
    const float scale = 720 / layout.width;  // the width fits; bars share the height left
    const int bar = int((540 - 768 * scale) / 2);
    ASSERT_GT(bar, 50);
    auto px = [&](int x, int y) { return &shot.rgba[(size_t(y) * shot.width + x) * 4]; };
    auto black = [&](int x, int y) { return px(x, y)[0] < 8 && px(x, y)[1] < 8 && px(x, y)[2] < 8; };
    for (int x : {5, 360, 714}) {
        EXPECT_TRUE(black(x, bar - 4)) << x;
        EXPECT_TRUE(black(x, 540 - bar + 3)) << x;
    }
    int lit = 0;
    for (int x = 0; x < 720; x += 8) lit += !black(x, 270);
    EXPECT_GT(lit, 720 / 8 * 3 / 4);  // the scene spans the width

    // the down button, top right of the kitchen, answers where it is drawn
    const Vec2 down(layout.width - 50, 768 - 50);
    const int dx = int(down.x * scale), dy = int(bar + (768 - down.y) * scale);
    send(mouseButton(true, dx, dy));
    platform->frame();
    send(mouseButton(false, dx, dy));
    platform->frame();
    ASSERT_TRUE(runUntil([&] { return platform->runningSceneName() == "counter_main"; }))
        << platform->runningSceneName();
    EXPECT_NEAR(d->getVisibleSize().width, 768.0f * 720 / 540, 0.01);

    // portrait: the same fit, bars above and below; the next scene is 480 wide
    SDL_SetWindowSize(win->handle(), 400, 640);
    win->pollEvents();
    platform->frame();
    ASSERT_TRUE(Renderer::backend()->readPixels(shot));
    ASSERT_EQ(shot.width, 400);
    const int portraitBar = int((640 - 768 * (400 / d->getVisibleSize().width)) / 2);
    EXPECT_TRUE(black(200, portraitBar - 4));
    EXPECT_FALSE(black(200, 320) && black(100, 320) && black(300, 320));
    SceneTable::goTo("kitchen_main");
    ASSERT_TRUE(runUntil([&] { return platform->runningSceneName() == "kitchen_main"; }));
    EXPECT_NEAR(d->getVisibleSize().width, 480, 0.01);
    EXPECT_NEAR(d->getVisibleSize().height, 768, 0.01);
}

TEST_F(WindowPlatform, MouseIsTouchZeroAndFingersAreTouchesOfTheirOwn) {
    listenToTouches();
    const float designW = 768.0f * 960 / 540;
    // the mouse: pixels (origin top-left) to design points (origin bottom-left)
    send(mouseButton(true, 480, 135));
    platform->frame();
    send(mouseMotion(960, 540));
    platform->frame();
    send(mouseButton(false, 960, 540));
    send(mouseMotion(100, 100));  // released: no touch any more
    platform->frame();
    // Four mouse events but three touches: the motion after the release belongs to no press.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, "began");
    EXPECT_EQ(seen[0].id, 0);
    // Pixel 480 of 960 is half the width, 682.67 points. Pixel 135 of 540 is a quarter down from
    // the top, so three quarters up: 576 points.
    EXPECT_NEAR(seen[0].at.x, designW / 2, 0.01);
    EXPECT_NEAR(seen[0].at.y, 768 * 0.75f, 0.01);
    EXPECT_EQ(seen[1].phase, "moved");
    // The bottom right pixel corner (960, 540) is (1365.33, 0) in design points.
    EXPECT_NEAR(seen[1].at.x, designW, 0.01);
    EXPECT_NEAR(seen[1].at.y, 0, 0.01);
    EXPECT_EQ(seen[2].phase, "ended");

    // fingers: normalised positions over the drawable, each its own touch; freed ids come back
    seen.clear();
    // SDL's finger ids are mapped to small touch ids, lowest free one first: 1001 gets 0 and 1002
    // gets 1. When 1001 lifts, 0 is free again and goes to 1003, while 1002 keeps 1.
    send(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f));
    send(finger(SDL_FINGERDOWN, 1002, 0.75f, 0.0f));
    platform->frame();
    send(finger(SDL_FINGERUP, 1001, 0.25f, 0.5f));
    platform->frame();
    send(finger(SDL_FINGERDOWN, 1003, 0.5f, 1.0f));
    platform->frame();
    send(finger(SDL_FINGERMOTION, 1002, 0.5f, 0.5f));
    platform->frame();
    // events SDL makes up from the other device are not doubled
    send(mouseButton(true, 10, 10, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    platform->frame();
    // Began, began, ended, began, moved: the two made-up events sent last must add nothing.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].phase, "began");
    EXPECT_EQ(seen[0].id, 0);
    EXPECT_NEAR(seen[0].at.x, designW / 4, 0.01);
    EXPECT_NEAR(seen[0].at.y, 384, 0.01);
    EXPECT_EQ(seen[1].phase, "began");
    EXPECT_EQ(seen[1].id, 1);
    // The finger's y counts from the top, so 0.0 is 768 points up, 0.5 is 384 and 1.0 is 0.
    EXPECT_NEAR(seen[1].at.y, 768, 0.01);
    EXPECT_EQ(seen[2].phase, "ended");
    EXPECT_EQ(seen[2].id, 0);
    EXPECT_EQ(seen[3].phase, "began");
    EXPECT_EQ(seen[3].id, 0);
    EXPECT_NEAR(seen[3].at.y, 0, 0.01);
    EXPECT_EQ(seen[4].phase, "moved");
    // The move still carries finger 1002's own id, although 1003 came down after it.
    EXPECT_EQ(seen[4].id, 1);
    EXPECT_NEAR(seen[4].at.x, designW / 2, 0.01);
    // Fingers 1002 and 1003 are still down; the made-up finger 5 was not taken in.
    EXPECT_EQ(win->activeFingers(), 2);
}

TEST_F(WindowPlatform, BackKeysAndTheWindowLifecycle) {
    std::vector<std::string> keys;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&keys](EventKeyboard::KeyCode k, Event*) { keys.push_back("down " + std::to_string(int(k))); };
    l->onKeyReleased = [&keys](EventKeyboard::KeyCode k, Event*) { keys.push_back("up " + std::to_string(int(k))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -100);
    send(key(true, SDLK_ESCAPE));
    send(key(true, SDLK_ESCAPE, true));  // auto-repeat
    send(key(false, SDLK_ESCAPE));
    send(key(true, SDLK_a));
    send(key(true, SDLK_AC_BACK));
    send(key(false, SDLK_AC_BACK));
    platform->frame();
    // Six key events give four entries. The auto-repeat and the letter are dropped, and Escape and
    // the Android back key arrive as the same key code, 6.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 6", "up 6", "down 6", "up 6"}));

    // a finger down when the window goes away is cancelled, and the game goes to the
    // background once however many ways the window says so
    listenToTouches();
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    platform->frame();
    // Forgets the records of the launch, so that the counts below hold only what these window
    // events cause.
    platform->clearRecords();
    send(windowEvent(win->handle(), SDL_WINDOWEVENT_MINIMIZED));
    send(windowEvent(win->handle(), SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(platform->inBackground());
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_EQ(count("music", "pause"), 1);
    // The finger is let go at once, before the next frame; the listener's "cancelled" entry is
    // checked after that frame.
    EXPECT_EQ(win->activeFingers(), 0);
    platform->frame();
    // The first entry is the finger's "began".
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].phase, "cancelled");

    send(windowEvent(win->handle(), SDL_WINDOWEVENT_RESTORED));
    // The way back is checked the same way: two events, one resume.
    send(windowEvent(win->handle(), SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(platform->inBackground());
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_EQ(count("music", "resume"), 1);

    EXPECT_FALSE(win->closeRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Goes through SDL's own queue this time, because pollEvents is what is tested: it returns
    // false once closing has been asked for.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(win->pollEvents());
}

// ---------------------------------------------------------------------------------------
// The program in a window.

namespace {

struct PemoRun {
    int status = -1;
    std::string out, err;
    double wallSeconds = 0;
    double markSeconds = -1;  // when the mark first showed on standard output; -1: never
};

// Runs pemo with the arguments and these variables changed ("NAME=" alone removes one);
// killed after `timeoutSeconds`. With a `mark`, the wall time at which its standard output
// first held it is kept, and with `termAtMark` SIGTERM is sent then.
PemoRun runPemo(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const std::string& dir, int timeoutSeconds = 120, const std::string& mark = "",
                bool termAtMark = false) {
    PemoRun r;
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
    }
    for (const auto& kv : env)
        if (!kv.second.empty()) vars.push_back(kv.first + "=" + kv.second);
    const std::string outFile = dir + "/stdout.txt", errFile = dir + "/stderr.txt";
    std::remove(outFile.c_str());  // an earlier run's output is no mark of this one
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv, envp;
        std::string bin = PEMO_PEMO_BIN;
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        execve(bin.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int st = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &st, WNOHANG) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!mark.empty() && r.markSeconds < 0 && readText(outFile).find(mark) != std::string::npos) {
            r.markSeconds = std::chrono::duration<double>(now - start).count();
            if (termAtMark) kill(pid, SIGTERM);
        }
        if (now > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.out = readText(outFile);
    r.err = readText(errFile);
    return r;
}

// Starts Xvfb on a display it picks itself; 0 when there is none to start.
pid_t startXvfb(std::string& display) {
    // The pipe carries the display number back: Xvfb writes it to the descriptor named by
    // -displayfd, followed by a newline, when it is ready for clients.
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The write end stays open across the exec, so its number is still valid in Xvfb.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Without an Xvfb on the PATH the child ends here, which closes its write end; the parent
        // then reads end of file and no number.
        _exit(127);
    }
    // The parent has to give up its own copy of the write end: otherwise a child that dies would
    // never show as end of file, and the poll below would sit out its timeout.
    close(fds[1]);
    std::string number;
    // Waits at most ten seconds for each byte. "99" and a newline make `number` "99" and the
    // display ":99".
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        // Covers both a missing Xvfb and one that stayed silent. The child is reaped either way,
        // and the signal does nothing to one that has already ended.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    display = ":" + number;
    return pid;
}

void stopXvfb(pid_t pid) {
    // The guard matters: kill with a pid of 0 would signal the tests' own process group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Colours (to 4 bits a channel) that each cover at least `share` of the picture.
int coloursCovering(const Image& img, double share) {
    // The key packs the top four bits of red, green and blue, so near shades count as one colour:
    // (255, 128, 0) becomes 0xF80. Alpha is ignored.
    std::map<unsigned, size_t> n;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        ++n[(img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4)];
    int count = 0;
    const double pixels = double(img.width) * img.height;
    // For 640 x 480 and a share of 0.001 the limit is 307.2 pixels, so a colour needs 308.
    for (const auto& kv : n) count += double(kv.second) >= share * pixels;
    return count;
}

// Share of the pixels that stand out from the picture's commonest colour (card edges, text).
double contrasting(const Image& img) {
    auto luma = [&](size_t i) { return 0.3 * img.rgba[i] + 0.59 * img.rgba[i + 1] + 0.11 * img.rgba[i + 2]; };
    std::map<unsigned, size_t> n;
    // Remembers where each colour was first met, so that the luma of the commonest one can be
    // taken from a real pixel afterwards.
    std::map<unsigned, size_t> first;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const unsigned key = unsigned(img.rgba[i]) << 16 | unsigned(img.rgba[i + 1]) << 8 | img.rgba[i + 2];
        // The old count is 0 only at a colour's first pixel, which is when its index is stored.
        if (!n[key]++) first[key] = i;
    }
    size_t best = 0;
    unsigned common = 0;
    for (const auto& kv : n)
        if (kv.second > best) best = kv.second, common = kv.first;
    // Needs a picture of at least one pixel, as does the division at the end.
    const double base = luma(first[common]);
    size_t k = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) k += std::abs(luma(i) - base) > 30;
    return double(k) / (double(img.width) * img.height);
}

// Share of the pixels whose channels differ by more than `tolerance`.
double differing(const Image& a, const Image& b, int tolerance) {
    // Both pictures must have the same size, because b is read at a's indices; callers check that
    // first. The largest of the three channel differences decides: with a tolerance of 6, 100
    // against 106 is the same and 100 against 107 is not.
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        n += d > tolerance;
    }
    return double(n) / (double(a.width) * a.height);
}

std::string script(const std::string& dir) {
    // Each line starts with its time in seconds. At 640 x 480 the design area is 1024 x 768, so
    // 512 384 is its middle. The index page is taken just before and half a second after the tap
    // there. `dir` keeps the pictures of the two runs apart.
    return "0.5 screenshot " + dir + "/logo.png\n"
           "1.0 tap 512 384\n"
           "4.0 tap 300 200\n"
           "4.6 screenshot " + dir + "/intro.png\n"
           "9.6 screenshot " + dir + "/index.png\n"
           "9.7 tap 512 384\n"
           "10.2 screenshot " + dir + "/index-tapped.png\n"
           "10.3 quit\n";
}

}  // namespace

TEST(PemoWindowProgram, ScreenshotsInAWindowMatchTheHeadlessOnes) {
    TempDir tmp;
    const std::string dir = tmp.path();
    // The dummy driver spares the run a sound device. The empty video driver removes an inherited
    // one, so SDL can choose X11 from DISPLAY.
    std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", ""}};
    std::string display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb) env["DISPLAY"] = display;
    else env["SDL_VIDEODRIVER"] = "offscreen";  // no X server to start: SDL's own EGL surface

    const std::vector<std::string> shots = {"logo", "intro", "index", "index-tapped"};
    auto run = [&](const std::string& mode) {
        const std::string sub = dir + "/" + mode;
        // Neither the script's stream nor the output files of runPemo create folders, so this
        // comes first.
        mkdir(sub.c_str(), 0700);
        std::ofstream(sub + "/script.txt") << script(sub);
        std::vector<std::string> args = {"--size", "640x480", "--trace", "--script", sub + "/script.txt",
                                         "--data", sub + "/data", "--date", "2026-03-04T09:00:00",
                                         "--lang", "en", "--seed", "7"};
        // The only difference between the two runs' options; date, language and seed are the same,
        // or the pictures could not be compared.
        if (mode == "headless") args.insert(args.begin(), "--headless");
        return runPemo(args, env, sub);
    };
    const PemoRun window = run("window");
    // Stopped before any ASSERT, which would return from the test and leave the server running.
    // The headless run then has no X server of ours to lean on.
    stopXvfb(xvfb);
    const PemoRun headless = run("headless");
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_EQ(headless.status, 0) << headless.err;
    // the window went through the first screens and shut on the script's quit
    for (const char* scene : {" scene logo", " scene intro", " scene index_page"})
        EXPECT_NE(window.out.find(scene), std::string::npos) << scene << "\n" << window.out;

    for (const std::string& shot : shots) {
        Image w, h;
        ASSERT_TRUE(w.loadFile(dir + "/window/" + shot + ".png")) << shot << "\n" << window.err;
        ASSERT_TRUE(h.loadFile(dir + "/headless/" + shot + ".png")) << shot << "\n" << headless.err;
        EXPECT_EQ(w.width, 640);
        EXPECT_EQ(w.height, 480);
        // `differing` relies on equal sizes, so these two end the test instead of just failing.
        ASSERT_EQ(h.width, w.width);
        ASSERT_EQ(h.height, w.height);
        // placeholder cards and their names, not an empty frame
        EXPECT_GE(coloursCovering(w, 0.001), 3) << shot;
        EXPECT_GT(contrasting(w), 0.0005) << shot;
        // Of 307200 pixels at most 614 may be off by more than 6 in a channel, which leaves room
        // for small drawing differences but not for a missing card.
        EXPECT_LT(differing(w, h, 6), 0.002) << shot;
    }
    // consecutive screens differ
    Image a, b;
    ASSERT_TRUE(a.loadFile(dir + "/window/logo.png") && b.loadFile(dir + "/window/intro.png"));
    EXPECT_GT(differing(a, b, 6), 0.2);
}

// Frames follow the wall clock; SDL turns SIGTERM into the quit event of the close button.
// Both are timed from the first frame (its trace line), so a slow start on a loaded machine
// counts for nothing.
TEST(PemoWindowProgram, PacedToTheClockAndClosingEndsTheRunWithStatusZero) {
    TempDir tmp;
    const std::string dir = tmp.path();
    const std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "offscreen"}};
    const std::vector<std::string> args = {"--trace", "--size", "320x240", "--data", dir + "/data", "--lang", "en"};
    std::vector<std::string> timed = args;
    timed.insert(timed.end(), {"--seconds", "1.5"});
    // the logo's line comes with the first frame, at 0.017: the other 1.48 s take at least as long
    const PemoRun paced = runPemo(timed, env, dir, 120, " scene logo");
    EXPECT_EQ(paced.status, 0) << paced.err;
    ASSERT_GE(paced.markSeconds, 0) << paced.out;
    EXPECT_GT(paced.wallSeconds - paced.markSeconds, 1.4);

    // closed once it runs; a close that did not end it would leave it to be killed at the timeout
    const PemoRun closed = runPemo(args, env, dir, 120, " scene logo", true);
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_GE(closed.markSeconds, 0) << closed.out;
}

// A window asked for where there is no display is a failure, told, not an invisible run.
TEST(PemoWindowProgram, NoDisplayIsToldAndEndsWithAFailure) {
    TempDir tmp;
    const std::string dir = tmp.path();
    const std::map<std::string, std::string> env = {
        {"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const PemoRun r = runPemo({"--seconds", "1", "--data", dir + "/data"}, env, dir, 60);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cannot open the window: no display"), std::string::npos) << r.err;
}
