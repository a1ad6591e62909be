/*
 * Shows the shared waiter stage with a bag as its prop, then lets delayed steps speak the line,
 * reveal the bag and hand over to the till scene.
 */
#include "games/game2/game2_intro.h"

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "games/game2/game2_stage.h"

using namespace engine;

void game2_intro::createBG() {
    game2::WaiterStage stage = game2::buildWaiterStage(this, size, "img/game_02/vorlin_game02_bag.png",
                                                       Vec2(size.width / 2 + 165, size.height / 2 - 35));
    waiterMovie = stage.waiter;
    bag = stage.prop;
    after(1.0f, &game2_intro::setSmile);
}

void game2_intro::setHand() {
    if (waiterMovie->lwf) waiterMovie->lwf->playLabel(game2::kWaiterInstance, "hand_up");
    after(0.4f, &game2_intro::setSmile);
}

void game2_intro::setSmile() {
    // Clip 2 is kept for this scene; game2_main draws 0 or 1 at its start and 3 or 4 per customer.
    game2::playVoice("snd/waiter/waiter_game2_intro_%d_%d.mp3", 2, game2::languageIndex());
    // buildWaiterStage leaves the prop hidden, so without this the drop would not be seen.
    bag->setVisible(true);
    bag->runAction(MoveBy::create(0.35f, Vec2(0, -10)));
    after(3.5f, &game2_intro::gotoNext);
}

void game2_intro::gotoNext() { goTo("game2_main"); }
