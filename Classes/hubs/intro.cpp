#include "hubs/intro.h"

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "frame/LoadingScene.h"

void intro::createBG() {
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height), 0);
}

bool intro::setup() {
    runAction(engine::Sequence::create(engine::DelayTime::create(5.0f), engine::CallFunc::create(this, &intro::gotoNext)));
    return true;
}

void intro::gotoNext() { engine::Director::getInstance()->replaceScene(LoadingScene<index_page>::scene()); }
