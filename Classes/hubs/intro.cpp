/*
 * Shows the title movie on white and runs three independent timers from setup: the movie's label
 * at 0.7 seconds, the brand sound at 1 and the main menu at 5.
 */
#include "hubs/intro.h"

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "frame/LoadingScene.h"

void intro::createBG() {
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height), 0);
    movie = engine::LWFNode::create("lwf/vorlin_logo_pemo/vorlin_logo_pemo.lwf");
    movie->setPosition(size.width / 2 - 315, size.height / 2 + 207);
    addChild(movie, 1);
}

bool intro::setup() {
    runAction(engine::Sequence::create(engine::DelayTime::create(5.0f), engine::CallFunc::create(this, &intro::gotoNext)));
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create(this, &intro::saytxt)));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), engine::CallFunc::create(this, &intro::playAni)));
    return true;
}

void intro::gotoNext() { SceneTable::goTo("index_page"); }

void intro::saytxt() { engine::SimpleAudioEngine::getInstance()->playEffect("snd/brand.mp3", false, 1.0f, 0.0f, 1.0f); }

void intro::playAni() {
    // The node may be there without its lwf; the movie then stays still, while the sound and the
    // handover go on, as they do not depend on it.
    if (movie && movie->lwf) movie->lwf->playLabel("logo_pemo", "index");
}
