/*
 * Builds the main menu and runs its ways out: the door to the counter, the gated pages for
 * grown-ups, the intro video and the exit question. createBG stacks the front and reads the
 * language, which setup then uses to choose pictures. setup either starts the ride, which moves
 * the whole layer, or goes on to setParents; until that has run the grown-ups' button does
 * nothing. After the video the scene is built anew instead of being resumed.
 */
#include "hubs/index_page.h"
#include "frame/SceneTable.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/texture/TextureCache.h"
#include "frame/Analytics.h"
#include "frame/MenuButton.h"
#include "frame/PromotionPick.h"
#include "frame/Settings.h"
#include "frame/popup_message.h"
#include "hubs/index_char.h"
#include "hubs/parents.h"
#include "hubs/popup_gate.h"

using namespace engine;

namespace {

// The pattern needs exactly one %d: "snd/title_%d.mp3" with 1 plays snd/title_1.mp3.
void playVoice(const char* pattern, int n) {
    char name[64];
    snprintf(name, sizeof name, pattern, n);
    SimpleAudioEngine::getInstance()->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

void index_page::beforeMusic() { isParentsReady = false; }

void index_page::afterMusic() { isParentsOpen = false; }

// Chinese, language 2, also gives 0 and so shares its voice files with the default language.
int index_page::languageIndex() const { return language == 1 ? 1 : 0; }

void index_page::createBG() {
    language = Settings::getInt(Settings::language);
    const float W = size.width;

    waiter = index_char::gameWithName("lwf/index_cha/index_cha.lwf", 200, 200);
    waiter->setPosition(W / 2 - 230, 368);
    addChild(waiter, 1);
    waiter->playLabel(index_char::kInstance, "breath");

    std::vector<std::string> layers;
    for (int n = 1; n <= 4; ++n) layers.push_back("img/index/vorlin_index_bg0" + std::to_string(n) + ".png");
    TextureCache::getInstance()->preload(layers);  // the full-screen layers decode side by side
    // Each layer stands on top of the one before: with heights of 600 and 500, the third would
    // start at 1100. bottomPicture keeps the first.
    float y = 0;
    for (const std::string& picture : layers) {
        Sprite* bg = Sprite::create(picture);
        bg->setAnchorPoint(Vec2(0.5f, 0));
        bg->setPosition(W / 2, y);
        addChild(bg, 0);
        if (!bottomPicture) bottomPicture = bg;
        y += bg->getContentSize().height;
    }
}

bool index_page::setup() {
    const float W = size.width, H = size.height;
    Management* m = Management::sharedManagement();
    // Cleared at once, so that coming back to the menu, also after the video, skips the ride.
    if (m->isFirstMenuVisit) {
        m->isFirstMenuVisit = false;
        startRide();
    } else {
        // Even with no delay the page is built by an action and not inside setup itself.
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create(this, &index_page::setParents)));
    }

    const bool chinese = language == 2;
    parentsItem =
        addImageButton(this, chinese ? "img/index/vorlin_forparents_2.png" : "img/index/vorlin_forparents.png",
                       Vec2(W / 2 - 250, H - 128), 12, [this](Ref* s) { callbackParents(s); });
    appsItem = addImageButton(this, chinese ? "img/index/vorlin_moreapps_2.png" : "img/index/vorlin_moreapps.png",
                              Vec2(W / 2 + 250, H - 130), 12, [this](Ref* s) { callbackApps(s); });

    doorItem = addImageButton(this, "img/btn/touch.png", Vec2(0, 0), 1, [this](Ref* s) { callbackDoor(s); });
    // Scaling the menu scales the item's place and size too, so the position set next counts in
    // the menu's space. With the item pulsing between 0.8 and 0.9, the door button shows at 0.64
    // to 0.72 of its full size.
    doorItem->getParent()->setScale(0.8f);  // its menu
    doorItem->setPosition(W / 2 + 205, 320);
    doorItem->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.3f, 0.8f), ScaleTo::create(0.4f, 0.9f))));

    videoItem =
        addImageButton(this, "img/btn/every.png", Vec2(W - 100, H - 110), 12, [this](Ref* s) { callbackVideo(s); });
    videoItem->setScale(0.8f);
    // The moves up and down cancel out, so the button does not drift however long it repeats.
    videoItem->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(0, 40)), MoveBy::create(1.0f, Vec2(0, -40)))));

    video = VideoPlayer::create();
    video->setPosition(W / 2, H / 2);
    video->setAnchorPoint(Vec2(0.5f, 0.5f));
    video->setContentSize(Size(W, H));
    addChild(video);
    video->setFileName(kVideoFile);
    // The player waits hidden until callbackVideo shows it.
    video->setVisible(false);
    video->addEventListener([this](Ref* sender, VideoPlayer::EventType type) { videoEventCallback(sender, type); });

    PromotionPick::run(this, PromotionPick::Kind::MainMenu);
    return true;
}

// The layer starts 1700 below its place, which brings the upper part of the front into view. It
// rises to -1100 in 3 seconds, rests for 3 and reaches 0 after 9. The title's base at 1300
// therefore lies 200 above the bottom of the screen during the rest.
void index_page::startRide() {
    const float W = size.width;
    const bool chinese = language == 2;
    titleLogo = Sprite::create(chinese ? "img/index/vorlin_logo_2.png" : "img/index/vorlin_logo.png");
    titleLogo->setPosition(W / 2, chinese ? 1360 : 1300);
    titleLogo->setAnchorPoint(Vec2(0.5f, 0));
    addChild(titleLogo, 1);
    titleLogo->setOpacity(0);
    // The logo waits out the first move, then fills the rest exactly: 0.5 seconds in, 2 held, 0.5
    // out.
    titleLogo->runAction(Sequence::create(DelayTime::create(3), FadeIn::create(0.5f), DelayTime::create(2),
                                          FadeOut::create(0.5f)));

    setPosition(0, kRideStartY);
    runAction(Sequence::create(MoveBy::create(3, Vec2(0, 600)), CallFunc::create(this, &index_page::sayTxt),
                               DelayTime::create(3), MoveTo::create(3, Vec2(0, 0))));
    // The 9 seconds are the sum of the ride's three parts and have to change with them. The page
    // is parked relative to the layer, so while the layer is still shifted down it could come into
    // view.
    runAction(Sequence::create(DelayTime::create(9), CallFunc::create(this, &index_page::setParents)));
}

void index_page::sayTxt() { playVoice("snd/title_%d.mp3", languageIndex()); }

void index_page::sayTxt2() { playVoice("snd/welcome_%d.mp3", languageIndex()); }

void index_page::gotoNext() { goTo("counter_main"); }

// The welcome voice starts after 1 second and the scene changes after 2; the door button is out of
// sight meanwhile.
void index_page::callbackDoor(Ref* sender) {
    waiter->playLabel(index_char::kInstance, "hi");
    if (auto* item = dynamic_cast<Node*>(sender)) item->setVisible(false);
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/door_open1.mp3");
    runAction(Sequence::create(DelayTime::create(1), CallFunc::create(this, &index_page::sayTxt2),
                               DelayTime::create(1), CallFunc::create(this, &index_page::gotoNext)));
}

// Rewinds before playing, so that a viewing starts at the beginning.
void index_page::callbackVideo(Ref*) {
    Management::sharedManagement()->sendAnalysisEvent(analytics::kIntroVideo);
    video->setEnabled(true);
    video->setVisible(true);
    video->seekTo(0);
    video->play();
    video->setFullScreenEnabled(true);
    video->setKeepAspectRatioEnabled(true);
    SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

// Pausing ends the viewing just as stopping or finishing does. Several of these events may follow
// one another, and reloadAfterVideo acts on the first that passes its tests.
void index_page::videoEventCallback(Ref*, VideoPlayer::EventType type) {
    switch (type) {
        case VideoPlayer::EventType::PLAYING: log("PLAYING"); break;
        case VideoPlayer::EventType::PAUSED:
            log("PAUSED");
            reloadAfterVideo();
            break;
        case VideoPlayer::EventType::STOPPED:
            log("STOPPED");
            reloadAfterVideo();
            break;
        case VideoPlayer::EventType::COMPLETED:
            reloadAfterVideo();
            log("COMPLETED");
            break;
    }
}

void index_page::reloadAfterVideo() {
    // A late event must neither rebuild a menu that is no longer shown nor replace a
    // scene change someone else (the door) has already asked for.
    Director* director = Director::getInstance();
    if (leavingForVideo || sharedindex_page() != this || !isRunning()) return;
    if (director->getRunningScene() != getScene() || director->getNextScene()) return;
    // Set before the scene change is asked for, so an event that comes during or after it returns
    // at the first test.
    leavingForVideo = true;
    SceneTable::goTo("index_page");
}

// Parks the page one screen height up, at a z above the menu's own buttons. Before this runs
// parentsPage is null, which showParents and hideParents allow for.
void index_page::setParents() {
    isParentsReady = true;
    parentsPage = parents::create();
    parentsPage->setPosition(0, size.height);
    addChild(parentsPage, kParentsZ);
}

void index_page::showParents() {
    if (parentsPage) parentsPage->runAction(MoveTo::create(0.15f, Vec2(0, 0)));
}

// The flag is cleared as the slide begins, so the buttons answer again before the page is fully
// up.
void index_page::hideParents() {
    isParentsOpen = false;
    if (parentsPage) parentsPage->runAction(MoveTo::create(0.15f, Vec2(0, size.height)));
}

// Static, because it looks up the live menu itself: a gate answered when no menu is live finds
// null. Index 1 then returns false, while index 2 still opens the apps page.
bool index_page::passGate(int index) {
    Management* m = Management::sharedManagement();
    index_page* menu = sharedindex_page();
    switch (index) {
        case 1:
            if (!menu) return false;
            menu->showParents();
            menu->isParentsOpen = true;
            return true;
        case 2:
            if (menu) menu->isParentsOpen = false;
            m->openCompanyApp();
            return false;
        default: return false;
    }
}

void index_page::openGate(int index) {
    if (popup_gate* gate = popup_gate::create()) {
        gate->setIndex(index);
        gate->show();
    }
}

void index_page::callbackParents(Ref*) {
    if (!isParentsReady || isParentsOpen) return;
    // Set before the gate opens, so a further tap on this button or the apps button is ignored
    // while it is up.
    isParentsOpen = true;
    playClick();
    openGate(1);  // a right answer lowers the page
}

void index_page::callbackApps(Ref*) {
    if (isParentsOpen) return;
    playClick();
    openGate(2);  // a right answer opens the maker's apps page
}

// Languages other than 1 and 2 get the English question. The answer arrives in
// popup_message_onClickOk or popup_message_onClickCancel, because this layer is the delegate.
void index_page::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    if (key != EventKeyboard::KeyCode::KEY_BACK) return;
    popup_message* question = popup_message::create();
    if (!question) return;
    question->setIndex(2);
    question->setMesasge(language == 1   ? "정말 종료 하시겠습니까?"
                         : language == 2 ? "要结束游戏程序吗?"
                                         : "Are you sure want to exit?");
    question->setDelegate(this);
    question->show();
}

void index_page::popup_message_onClickOk(popup_message* popup, int) {
    playClick();
    popup->dismiss();
    Director::getInstance()->end();
}

void index_page::popup_message_onClickCancel(popup_message* popup, int) {
    playClick();
    popup->dismiss();
}

// Clearing the pointers releases nothing, as the nodes belong to the layer. It makes later calls
// of showParents and hideParents do nothing.
void index_page::releaseRetained() {
    // the player goes with the children; nothing it still holds may call back into us
    if (video) video->addEventListener(nullptr);
    video = nullptr;
    waiter = nullptr;
    parentsPage = nullptr;
}
