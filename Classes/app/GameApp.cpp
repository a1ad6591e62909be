/*
 * Brings the game up and carries it through trips to the background. Launching first makes sure
 * the director has a view, because the design size is set on it, then seeds the random draws,
 * writes the settings taken from the device's language and date, and ends by running the logo
 * scene. The settings are stored before that scene is created, so its code can already read them.
 */
#include "app/GameApp.h"

#include <cstdlib>
#include <ctime>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "frame/LocalDate.h"
#include "frame/PopupLayer.h"
#include "frame/Random.h"
#include "frame/Settings.h"
#include "hubs/logo.h"

using namespace engine;

namespace {
const char* const kTitle = "Pemo's Vorlin";
}  // namespace

GameApp::GameApp() = default;

GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs() {
    const int attrs[6] = {8, 8, 8, 8, 24, 8};  // r, g, b, a, depth, stencil
    GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        view = GLView::create(kTitle);
        director->setOpenGLView(view);
    } else if (view->getViewName().empty()) {
        view->setViewName(kTitle);
    }
    director->setProjection(Director::Projection::_2D);
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_HEIGHT);

    srand48(hasFixedSeed() ? fixedSeed() : long(time(nullptr)));

    // The flag is stored along with the two defaults, so later launches skip this block and the
    // menu and material indexes keep whatever was last saved.
    if (!Settings::getBool(Settings::isSetting)) {
        Settings::setInt(Settings::menuIdx, 1);
        Settings::setInt(Settings::materialIdx, 1);
        Settings::setBool(Settings::isSetting, true);
        Settings::flush();
    }

    // The language is set anew from the device at every launch, over any stored value;
    // Chinalanguage goes back to 0 only on a Chinese device and is otherwise left alone.
    switch (getCurrentLanguage()) {
    case LanguageType::CHINESE:
        Settings::setInt(Settings::language, 2);
        Settings::setBool(Settings::ChinaMarket, true);
        Settings::setInt(Settings::Chinalanguage, 0);
        log("CHINESE");
        break;
    case LanguageType::KOREAN:
        Settings::setInt(Settings::language, 1);
        Settings::setBool(Settings::ChinaMarket, false);
        break;
    default:
        Settings::setInt(Settings::language, 0);
        Settings::setBool(Settings::ChinaMarket, false);
        break;
    }
    Settings::flush();

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    LocalDate date;
    log("------------- %d %d %d", date.year(), date.month(), date.mday());
    if (date.month() == 11 || date.month() == 12) {
        Settings::setBool(Settings::xmas, true);
        Settings::flush();
    }

    director->runWithScene(logo::createScene());
    return true;
}

// Music is paused so that it can go on where it stopped, while sound effects are cut off and the
// return does not bring them back.
void GameApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    SimpleAudioEngine::getInstance()->stopAllEffects();
}

void GameApp::applicationWillEnterForeground() {
    // a popup's freeze outlasts the background: the popup's close restarts the game
    if (PopupLayer::isGameFrozen()) return;
    Director::getInstance()->startAnimation();
    SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}
