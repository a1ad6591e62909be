/*
 * Shows the logo movie on white, plays its sound and moves on to the intro scene through the
 * loader. beforeMusic reports the start and prepares the settings of a first run, while setup
 * starts the two timers that drive the rest.
 */
#include "hubs/logo.h"
#include "frame/SceneTable.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWFNode.h"
#include "frame/Analytics.h"
#include "frame/LoadingScene.h"
#include "frame/Management.h"
#include "frame/Settings.h"

void logo::beforeMusic() {
    Management::sharedManagement()->sendAnalysisEventAndroidStart();

    // Runs until firstSetting is stored: it zeroes each mission counter, reports the first run,
    // then sets the flag and flushes, so later starts leave the counters alone.
    if (!Settings::getBool(Settings::firstSetting)) {
        engine::log("firstsetting");
        for (const SettingKey& mission : Settings::mission) Settings::setInt(mission, 0);
        Management::sharedManagement()->sendAnalysisEvent(analytics::kFirstRun);
        Settings::setBool(Settings::firstSetting, true);
        Settings::flush();
    }
}

void logo::createBG() {
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height), 0);
    movie = engine::LWFNode::create("lwf/dromblefix_logo_line/dromblefix_logo_line.lwf");
    movie->setPosition(size.width / 2 - 700, 768);
    addChild(movie, 1);
}

bool logo::setup() {
    // Two separate actions run side by side, both counted from here: the sound starts at 0.2 s and
    // the scene changes at 3.5 s, which leaves the sound 3.3 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(3.5f), engine::CallFunc::create(this, &logo::gotoNext)));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create(this, &logo::sayTxt)));
    return true;
}

void logo::gotoNext() { engine::Director::getInstance()->replaceScene(SceneTable::loader("intro", true)); }

void logo::sayTxt() { engine::SimpleAudioEngine::getInstance()->playEffect("snd/logo.mp3", false, 1.0f, 0.0f, 1.0f); }
