/*
 * Builds the counter room from stacked pictures and animated figures, then lays buttons over it
 * that lead to other scenes. createBG places the figures and keeps them in the fields; setup adds
 * the buttons, whose callbacks change scene through goTo or open the album. The button callbacks
 * share one gate, albumOpen, so a tap made while a popup is up leaves the room as it is. Two of
 * the buttons are invisible areas laid over the cashier and the cake display.
 */
#include "hubs/counter_main.h"

#include "frame/Pictures.h"
#include "frame/PromotionPick.h"
#include "frame/shop_detail.h"
#include "hubs/counter_board.h"
#include "hubs/counter_boy.h"
#include "hubs/counter_cake.h"
#include "hubs/counter_cash.h"
#include "hubs/counter_girl.h"
#include "hubs/history_main.h"

using namespace engine;

// The z values make the depth: figures at 5 stand in front of the first picture and behind the
// second at 10, the till and the cakes at 11 stand over both, and the boards at 15 are in front of
// all that is placed here. Raising a figure above 10 would bring it out from behind the second
// picture.
void counter_main::createBG() {
    const float W = size.width, H = size.height;
    addPicture(this, "img/counter/vorlin_counter_bg01.png", Vec2(W / 2, H / 2), 0);
    addPicture(this, "img/counter/vorlin_counter_bg02.png", Vec2(W / 2, H / 2), 10);
    addPicture(this, "img/counter/vorlin_counter_bg03.png", Vec2(W / 2 - 230, H / 2 - 150), 11);
    if (Management::sharedManagement()->hasCake)
        addPicture(this, "img/counter/vorlin_counter_bg04.png", Vec2(W / 2 - 330, H / 2 - 80), 11);

    // Pointers to the three fields let one loop fill them. Entry i belongs to boardX[i], so both
    // arrays must keep the same order.
    counter_board** boards[] = {&board1, &board2, &board3};
    const float boardX[] = {W / 2 - 356, W / 2 - 159, W / 2 + 40};
    for (int i = 0; i < 3; ++i) {
        counter_board* b = counter_board::gameWithName("", 155, 195);
        b->setPosition(boardX[i], H / 2 + 235);
        addChild(b, 15);
        *boards[i] = b;
    }

    boy = counter_boy::gameWithName("lwf/counter_cha_01/counter_cha_01.lwf", 250, 260);
    boy->setPosition(W / 2 + 300, H / 2);
    addChild(boy, 5);
    boy->playLabel(counter_boy::kInstance, "breath");

    // At a width of exactly 1050 the girl is not built and the field stays null, so code that uses
    // it has to test it.
    if (W > kGirlMinWidth) {
        girl = counter_girl::gameWithName("lwf/game_04_patissier/game_04_patissier.lwf", 400, 500);
        girl->setPosition(W / 2 - 570, H / 2);
        girl->setScale(0.6f);
        addChild(girl, 5);
        girl->playLabel(counter_girl::kInstance, "breath");
    }

    cashier = counter_cash::gameWithName("lwf/counter_cashier/counter_cashier.lwf", 180, 165);
    cashier->setPosition(W / 2 + 114, H / 2 - 63);
    addChild(cashier, 11);

    cakeDisplay = counter_cake::gameWithName("lwf/counter_cupcake/counter_cupcake.lwf", 100, 90);
    cakeDisplay->setPosition(W / 2 + 400, H / 2 - 55);
    addChild(cakeDisplay, 11);
}

bool counter_main::setup() {
    const float W = size.width, H = size.height;
    // the back button is the skeleton's, added right after createBG
    addMenuButton(this, "img/btn/vorlin_ui_out.png", Vec2(W - 50, H - 50), 10, &counter_main::callbackMoveOut);
    addMenuButton(this, "img/btn/vorlin_ui_up.png", Vec2(W - 150, H - 50), 10, &counter_main::callbackMove);
    addMenuButton(this, "img/btn/vorlin_ui_his.png", Vec2(150, H - 50), 10, &counter_main::callbackBook);
    // the hotspots take taps on their picture's area without showing it
    addMenuButton(this, "img/btn/touch2.png", Vec2(W / 2 + 420, H / 2 - 60), 12, &counter_main::callbackCake)
        ->setOpacity(0);
    // Z 12 puts the hotspot above the cashier, which was added at 11.
    addMenuButton(this, "img/btn/touch2.png", Vec2(W / 2 + 110, H / 2 - 60), 12, &counter_main::callbackCash)
        ->setOpacity(0);
    PromotionPick::run(this, PromotionPick::Kind::Counter);
    return true;
}

// Answers for any open popup, not for the album alone.
bool counter_main::albumOpen() { return Management::isPopupOpen(); }

void counter_main::callbackClose(Ref*) {
    if (albumOpen()) {
        log("isinfo");
        return;
    }
    playClick();
    goTo("index_page");
}

// The click sounds even under a popup; only the scene change depends on the check.
void counter_main::callbackMoveOut(Ref*) {
    playClick();
    if (!albumOpen()) goTo("building_main");
}

void counter_main::callbackMove(Ref*) {
    playClick();
    if (!albumOpen()) goTo("kitchen_main");
}

void counter_main::callbackBook(Ref*) {
    if (albumOpen()) return;
    playClick();
    if (history_main* album = history_main::create()) album->show();
}

void counter_main::callbackCake(Ref*) {
    if (albumOpen()) return;
    playClick();
    goTo("game4_intro");
}

void counter_main::callbackCash(Ref*) {
    if (albumOpen()) return;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/cash.mp3");
    goTo("game2_intro");
}

void counter_main::openCroosPopup() {
    if (shop_detail* page = shop_detail::create()) page->show();
}
