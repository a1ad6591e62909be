/*
 * Runs a sorting round: it draws five foods, builds the four shelf pages with their pager, and
 * counts correct drops until the ending. Pieces work through the scene's shared fields, such as
 * isHolding and heldFood, and report a correct drop by calling right(). The last drop starts a
 * chain of delayed actions, right() to ClearGame to showResult to goBack, where each step
 * schedules the next. Paging runs from an arrow to the pager, which reports back through
 * resetNavi.
 */
#include "games/game3/game3_main.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "frame/Analytics.h"
#include "frame/Management.h"
#include "frame/PageScrollLayer.h"
#include "frame/popup_result.h"
#include "games/game3/game3_piece.h"
#include "games/game3/game3_play.h"
#include "games/game3/game3_voice.h"

using namespace engine;

void game3_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(analytics::game<3>()); }

void game3_main::afterMusic() {
    // food has to be a reference: these zeros must reach the array in Management, which is shared
    // beyond this scene.
    for (int& food : Management::sharedManagement()->pickedFood) food = 0;
    game3::playEffectf("snd/waiter/waiter_game3_start_%d.mp3", game3::languageIndex());
}

void game3_main::createBG() {
    const float w = size.width, h = size.height;
    isMove = false;
    addBackground("img/game_03/vorlin_game03_bg_01.png");
    if (Sprite* front = Sprite::create("img/game_03/vorlin_game03_bg_02.png")) {
        front->setPosition(w / 2 - 80, 160);
        // z 10 keeps this picture above the shelf pages, which hang under pageHolder at z 0, and
        // below the waiter at 11.
        addChild(front, 10);
    }

    nextButton = addImageButton(this, "img/btn/game03_obj_key2.png", Vec2(w - 40, h / 2), 10,
                                [this](Ref* s) { callbackNext(s); });
    nextButton->setScale(1.2f);
    prevButton = addImageButton(this, "img/btn/game03_obj_key1.png", Vec2(40, h / 2), 10,
                                [this](Ref* s) { callbackPre(s); });
    // The scene opens on page 1, where there is nothing to go back to; callbackNext shows the
    // arrow.
    prevButton->setVisible(false);
    prevButton->setScale(1.2f);

    createScroll();

    waiter = LWFNode::create("lwf/game_02_waiter/game_02_waiter.lwf");
    waiter->setPosition(w / 2 + 265, 310);
    waiter->setScale(0.7f);
    addChild(waiter, 11);
    playWaiter("breath");
    LWF* lwf = waiter->lwf;
    // Restarting "breath" from its own end event keeps it looping; point_done returns to that loop
    // after right() has played "point".
    lwf->addEventHandler("breath_done", [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel(kWaiterInstance, "breath"); });
    lwf->addEventHandler("point_done", [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel(kWaiterInstance, "breath"); });

    isHolding = false;
    heldFood = 0;
    drawFoods();
    rightCount = 0;
}

// Shuffles a copy of kPool with 72 random swaps and deals its first five entries. The pool holds
// no number twice, so the five foods differ.
void game3_main::drawFoods() {
    int pool[kPoolSize];
    for (int i = 0; i < kPoolSize; ++i) pool[i] = kPool[i];
    for (int i = 0; i < 3 * kPoolSize; ++i) {
        const long a = lrand48() % kPoolSize;
        const long b = lrand48() % kPoolSize;
        std::swap(pool[a], pool[b]);
    }
    for (int k = 0; k < kFoods; ++k) log("shuffle = %d", pool[k]);

    const float w = size.width;
    for (int k = 0; k < kFoods; ++k) {
        foods[k] = pool[k];
        char path[64];
        std::snprintf(path, sizeof path, "img/game_01/vorlin_game01_food_%02d.png", pool[k]);
        game3_piece* piece = game3_piece::gameWithName(path);
        // The row runs from w/2 - 380 for k = 0 to w/2 + 220 for k = 4, in steps of 150.
        const Vec2 home(w / 2 - 380 + 150 * float(k), 155);
        piece->setPosition(home);
        // Must equal the starting position, since a wrong drop sends the piece here.
        piece->homePosition = home;
        piece->foodId = pool[k];
        addChild(piece, 10);
    }
}

void game3_main::createScroll() {
    const float w = size.width, h = size.height;
    currentPage = 1;
    pageHolder = LayerColor::create(Color4B(0, 0, 0, 0), w, h);
    addChild(pageHolder, 0);
    pageArray[0] = game3_play_1::create();
    pageArray[1] = game3_play_2::create();
    pageArray[2] = game3_play_3::create();
    pageArray[3] = game3_play_4::create();
    std::vector<Layer*> pages;
    // The pager takes plain pointers; the references in pageArray hold the pages independently of
    // it.
    for (const RefPtr<Layer>& page : pageArray) pages.push_back(page.get());
    scroller = PageScrollLayer::create(pages, 0);
    // Without a pager currentPage stays 1, and the arrow handlers skip the move.
    if (!scroller) return;
    // told of its arrows' moves only
    scroller->setPageChanged([this](int page0) { resetNavi(page0); }, false);
    scroller->setContentSize(Size(w, h));
    scroller->setPosition(0, 0);
    pageHolder->addChild(scroller);
}

void game3_main::releaseRetained() {
    for (RefPtr<Layer>& page : pageArray) page = nullptr;
}

// Presses within kPagingGuard of an accepted one are dropped, so page moves can't pile up.
void game3_main::callbackNext(Ref*) {
    if (isMove) return;
    isMove = true;
    runAction(Sequence::create(DelayTime::create(kPagingGuard), CallFunc::create(this, &game3_main::ResetisMove)));
    playClick();
    if (scroller) scroller->moveToNextPage();
    prevButton->setVisible(true);
    // Relies on resetNavi having run during the move: going from page 3 to 4, currentPage must
    // already be 4 here.
    if (currentPage == kPages) nextButton->setVisible(false);
}

void game3_main::callbackPre(Ref*) {
    if (isMove) return;
    isMove = true;
    runAction(Sequence::create(DelayTime::create(kPagingGuard), CallFunc::create(this, &game3_main::ResetisMove)));
    playClick();
    if (scroller) scroller->moveToPreviousPage();
    nextButton->setVisible(true);
    // As in callbackNext, currentPage must already be the new page.
    if (currentPage == 1) prevButton->setVisible(false);
}

void game3_main::ResetisMove() { isMove = false; }

// The pager counts 0..3, currentPage 1..4.
void game3_main::resetNavi(int page0) { currentPage = page0 + 1; }

void game3_main::playWaiter(const char* label) {
    if (waiter && waiter->lwf) waiter->lwf->playLabel(kWaiterInstance, label);
}

void game3_main::right() {
    if (rightCount >= kFoods) return;  // the ending has begun
    rightCount += 1;
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3");
    if (rightCount == kFoods) {
        playWaiter("smile");
        LWF* lwf = waiter->lwf;
        lwf->addEventHandler("smile_done", [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel(kWaiterInstance, "smile"); });
        // Counted from the fifth drop, ClearGame runs at 0.3 s, showResult at 3.3 s and goBack at
        // 9.3 s.
        runAction(Sequence::create(DelayTime::create(kClearDelay), CallFunc::create(this, &game3_main::ClearGame)));
        return;
    }
    const int n = int(lrand48() % 2);
    game3::playEffectf("snd/waiter/waiter_game3_yes_%d_%d.mp3", n, game3::languageIndex());
    playWaiter("point");
}

void game3_main::ClearGame() {
    const int n = int(lrand48() % 3);
    game3::playEffectf("snd/waiter/waiter_clear_%d_%d.mp3", n, game3::languageIndex());
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/success.mp3");
    runAction(Sequence::create(DelayTime::create(kResultDelay), CallFunc::create(this, &game3_main::showResult)));
}

void game3_main::showResult() {
    if (popup_result* popup = popup_result::create()) popup->show();
    // Scheduled whether or not a popup was made, so the scene is left either way.
    runAction(Sequence::create(DelayTime::create(kLeaveDelay), CallFunc::create(this, &game3_main::goBack)));
}

void game3_main::goBack() { goTo("building_main"); }
