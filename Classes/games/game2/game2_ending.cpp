/*
 * Plays the ending as a chain of delayed steps on the shared waiter stage: each step does its part
 * and then schedules the next one. The delays therefore add up, and changing one moves every later
 * step. createBG must fill waiterMovie and soldSign first, because the steps use both without a
 * null test.
 */
#include "games/game2/game2_ending.h"

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "frame/Management.h"
#include "frame/popup_result.h"
#include "games/game2/game2_stage.h"

using namespace engine;

void game2_ending::afterMusic() { Management::sharedManagement()->hasCake = false; }

void game2_ending::createBG() {
    const char* sign = game2::languageNumber() == 2 ? "img/game_02/vorlin_game02_sold_2.png"
                                                    : "img/game_02/vorlin_game02_sold.png";
    game2::WaiterStage stage =
        game2::buildWaiterStage(this, size, sign, Vec2(size.width / 2 + 140, size.height / 2 - 40));
    waiterMovie = stage.waiter;
    soldSign = stage.prop;
    after(0.5f, &game2_ending::setHand);
}

void game2_ending::setHand() {
    soldSign->setVisible(true);
    soldSign->runAction(MoveBy::create(0.15f, Vec2(0, -10)));
    after(1.0f, &game2_ending::setSmile);
}

void game2_ending::setSmile() {
    game2::playVoice("snd/waiter/waiter_clear_%d_%d.mp3", int(lrand48() % 3), game2::languageIndex());
    // The node can lack a loaded movie; then the smile is skipped and the timeline still goes on.
    if (waiterMovie->lwf) waiterMovie->lwf->playLabel(game2::kWaiterInstance, "smile");
    after(3.0f, &game2_ending::createResult);
}

void game2_ending::createResult() {
    // The next step is scheduled even when no popup could be created.
    if (popup_result* result = popup_result::create()) result->show();
    after(6.0f, &game2_ending::gotoNext);
}

void game2_ending::gotoNext() { goTo("counter_main"); }
