#include "hubs/logo.h"

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "frame/LoadingScene.h"
#include "hubs/intro.h"

void logo::createBG() {
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height), 0);
}

bool logo::setup() {
    runAction(engine::Sequence::create(engine::DelayTime::create(3.5f), engine::CallFunc::create(this, &logo::gotoNext)));
    return true;
}

void logo::gotoNext() { engine::Director::getInstance()->replaceScene(LoadingSceneBlack<intro>::scene()); }
