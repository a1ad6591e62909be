/*
 * Gives game 2's scenes their voice playback, language numbers and common waiter stage.
 * buildWaiterStage layers the pictures, keeps the waiter idling through end-of-label handlers and
 * returns the nodes that the scene then animates by itself.
 */
#include "games/game2/game2_stage.h"

#include <cstdio>
#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"
#include "frame/Pictures.h"
#include "frame/ActorSprite.h"
#include "frame/Settings.h"

using namespace engine;

namespace game2 {

int languageIndex() { return ActorSprite::languageIndex(); }

int languageNumber() { return Settings::getInt(Settings::language); }

// The format must take exactly two ints, in the order a, b. A name longer than 127 characters is
// cut short.
void playVoice(const char* format, int a, int b) {
    char name[128];
    std::snprintf(name, sizeof name, format, a, b);
    SimpleAudioEngine::getInstance()->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}

WaiterStage buildWaiterStage(Node* layer, const Size& size, const char* picture, const Vec2& at) {
    const float w = size.width, h = size.height;
    WaiterStage stage;
    addPicture(layer, "img/game_02/vorlin_game02_bg_1.png", Vec2(w / 2, h / 2), 0);

    stage.waiter = LWFNode::create("lwf/game_02_waiter/game_02_waiter.lwf");
    stage.waiter->setPosition(w / 2 - 200, h / 2 + 300);
    layer->addChild(stage.waiter, 1);
    // Without a loaded movie the stage is still built and returned, so callers must test lwf
    // themselves.
    if (LWF* lwf = stage.waiter->lwf) {
        lwf->playLabel(kWaiterInstance, "breath");
        // The handlers are registered on the same lwf they capture. Replaying breath when it ends
        // is what keeps the idle going.
        auto backToBreath = [lwf](const char* line) {
            return [lwf, line](lwf::Movie*, lwf::Button*) {
                if (line) engine::log("%s", line);
                lwf->playLabel(kWaiterInstance, "breath");
            };
        };
        lwf->addEventHandler("breath_done", backToBreath(nullptr));
        lwf->addEventHandler("hand_up_done", backToBreath("hand_up_done"));
        lwf->addEventHandler("smile_done", backToBreath(nullptr));
    }

    addPicture(layer, "img/game_02/vorlin_game02_bg_3.png", Vec2(w / 2, h / 2), 10);
    // Order 11 places the prop over the foreground at 10, which itself covers the waiter at 1.
    stage.prop = addPicture(layer, picture, at, 11);
    stage.prop->setVisible(false);
    return stage;
}

}  // namespace game2
