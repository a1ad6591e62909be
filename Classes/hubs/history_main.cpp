/*
 * Shows the album, turns its pages and sells the next one for coins. show reads how many pages are
 * bought and opens the book at the last of them; the arrows move currentPage, and stepping past
 * myIdx builds a cover whose lock onTouchBegan tests. A purchase is stored at the tap, and
 * openHistory only lifts the cover a second later. A turn puts the new page underneath, takes the
 * old top page away and ends in resetContents, with isTurning blocking both arrows in between.
 */
#include "hubs/history_main.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/Analytics.h"
#include "frame/Management.h"
#include "frame/MenuButton.h"
#include "frame/Settings.h"
#include "hubs/locks.h"

using namespace engine;

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";

int language() { return Settings::getInt(Settings::language); }

}  // namespace

history_main* history_main::create() { return make<history_main>(); }

history_main::~history_main() { log("history_main::~history_main()"); }

bool history_main::init() {
    if (!initPopup(false)) return false;
    // Not swallowing, never claiming: every touch also goes on to the hub beneath.
    listenOneByOne(false);
    return true;
}

// The cap keeps a larger stored number inside the price table and the set of page pictures: 15
// would read as 12.
int history_main::storedHistory() {
    return std::min(Settings::getInt(Settings::history), kPages);
}

int history_main::storedMoney() { return Settings::getInt(Settings::money); }

Vec2 history_main::pagePosition() const {
    const Size& b = book->getContentSize();
    return Vec2(b.width / 2 - 15, b.height / 2 + 42);
}

// The page comes back unattached; the caller adds it to the book, in whose coordinates it is
// placed. Page 3 loads vorlin_history_3.png, or vorlin_history_3_2.png when the language is 2.
Sprite* history_main::makePage(int page) const {
    char path[64];
    std::snprintf(path, sizeof path, language() == 2 ? "img/album/vorlin_history_%d_2.png" : "img/album/vorlin_history_%d.png",
                  page);
    Sprite* s = Sprite::create(path);
    s->setPosition(pagePosition());
    return s;
}

// An album already shown or dismissed ignores the call. The book has to exist before the pages,
// since pagePosition reads its size, and the arrows before the lines that hide them.
void history_main::show() {
    if (isShown() || isDismissed()) return;
    if (scene_ != Director::getInstance()->getRunningScene()) {
        PopupLayer::show();  // the hub has gone: drops the album without showing it
        return;
    }
    Management* m = Management::sharedManagement();
    m->sendAnalysisEvent(analytics::kAlbum);
    isBuying = false;
    isHidden = false;

    winSize = Director::getInstance()->getWinSize();
    isTurning = false;
    myIdx = storedHistory();
    // With all twelve pages bought there is no next price, and kPrices[12] would lie past the end
    // of the table.
    if (myIdx < kPages) price = kPrices[myIdx];
    log("myIdx [%d]", myIdx);
    // With nothing bought, page 1 is shown under its cover; otherwise the album opens at the last
    // page bought.
    currentPage = myIdx == 0 ? 1 : myIdx;

    if (!m->isHistoryVoicePlayed) {
        m->isHistoryVoicePlayed = true;
        char voice[64];
        std::snprintf(voice, sizeof voice, "snd/suchef/history_%d.mp3", language());
        voiceId = SimpleAudioEngine::getInstance()->playEffect(voice);
    }

    addVeil(Color4B(0, 0, 0, 255));
    book = Sprite::create("img/album/vorlin_his_bg01.png");
    // Starts above the top edge of the screen; dropIn takes it to its resting place once
    // everything hangs on it.
    book->setPosition(winSize.width / 2, winSize.height + 500);
    addChild(book, 1);
    const Size bs = book->getContentSize();

    topPage = makePage(myIdx == 0 ? 1 : myIdx);
    book->addChild(topPage, 2);
    underPage = makePage(1);
    book->addChild(underPage, 1);

    // the book's buttons, each in a menu of its own
    addImageButton(book, "img/btn/bt_popup_end.png", Vec2(bs.width - 40, bs.height - 30), 10,
                   [this](Ref* s) { callbackClose(s); });
    leftArrow = addImageButton(book, "img/album/vorlin_his_obj_01.png", Vec2(10, bs.height / 2 + 30), 10,
                               [this](Ref* s) { callbackLeft(s); });
    rightArrow = addImageButton(book, "img/album/vorlin_his_obj_02.png", Vec2(bs.width - 40, bs.height / 2 + 30), 10,
                                [this](Ref* s) { callbackRight(s); });
    leftArrow->setScale(1.4f);
    rightArrow->setScale(1.4f);

    // With 5 pages bought the album opens at page 5 with both arrows, the right one leading to the
    // covered page 6. With 1 bought there is nothing to the left, with 12 nothing to the right.
    if (myIdx <= 1) leftArrow->setVisible(false);
    if (myIdx == kPages) rightArrow->setVisible(false);
    if (myIdx == 0) {
        rightArrow->setVisible(false);
        buildCover();
    }

    dropIn(book, Vec2(winSize.width / 2, winSize.height / 2 - 30));
    PopupLayer::show();
}

// Covers the page after the last one bought, so myIdx must be current when this runs. The stars,
// the lock and the coin bar hang on the cover and go when it goes.
void history_main::buildCover() {
    isHidden = true;
    const Size bs = book->getContentSize();
    cover = Sprite::create("img/album/vorlin_his_obj_12.png");
    cover->setPosition(bs.width / 2 - 15, bs.height / 2 + 90);
    cover->setCascadeOpacityEnabled(true);  // its lock and stars fade with it
    book->addChild(cover, 10);
    price = kPrices[std::min(myIdx, kPages - 1)];  // a cover is only built while pages remain
    const Size cs = cover->getContentSize();

    star = Sprite::create("img/album/vorlin_his_star_5.png");
    cover->addChild(star, 10);
    // One star stands for a price of 5 and two for 10, the two prices in the table. The second
    // star needs no field, as it leaves with the cover.
    if (price <= 9) {
        star->setPosition(cs.width / 2, cs.height / 2 - 90);
    } else {
        star->setPosition(cs.width / 2, cs.height / 2 - 70);
        Sprite* second = Sprite::create("img/album/vorlin_his_star_5.png");
        second->setPosition(cs.width / 2, cs.height / 2 - 150);
        cover->addChild(second, 10);
    }

    lock = locks::gameWithName("lwf/vorlin_his_lock/vorlin_his_lock.lwf", 110, 170);
    lock->setPosition(cs.width / 2, cs.height / 2 + 100);
    cover->addChild(lock, 10);

    coinBar = Sprite::create("img/album/vorlin_his_bg02.png");
    coinBar->setPosition(720, -50);
    coinBar->setCascadeOpacityEnabled(true);  // the digits fade with the cover
    cover->addChild(coinBar, 10);

    const Size bar = coinBar->getContentSize();
    coinCounter = Label::createWithCharMap("img/album/tesk_carrot_obj_num.png", 42, 58, '0');
    coinCounter->setString("0");
    coinCounter->setAnchorPoint(Vec2(0.5f, 0.5f));
    coinCounter->setPosition(bar.width / 2, bar.height / 2);
    coinCounter->setScale(1.2f);
    coinBar->addChild(coinCounter, 10);
    char text[16];
    std::snprintf(text, sizeof text, "%d", storedMoney());
    coinCounter->setString(text);
}

// Forgets the cover's nodes; the caller removes or fades the cover itself.
void history_main::dropCover() {
    // A null lock also ends the purchase test: onTouchBegan returns early without one, even while
    // the old cover is still fading.
    cover = nullptr;
    star = nullptr;
    lock = nullptr;
    coinBar = nullptr;
    coinCounter = nullptr;
}

// Converting to the node's own space takes the position and scale of its parents into account, so
// the test holds wherever the book stands. A null node is never hit.
bool history_main::isNodeAtPoint(Node* node, const Vec2& point) {
    if (!node) return false;
    const Size& s = node->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(node->convertToNodeSpace(point));
}

// Sorts out the touches that do not matter first: no cover, outside the lock, or a purchase under
// way. The last test stands after the hit test and before any sound, so a second tap passes
// silently.
bool history_main::onTouchBegan(Touch* touch, Event*) {
    if (!isHidden || !lock) return false;
    if (!isNodeAtPoint(lock, touch->getLocation())) return false;
    // a purchase is already opening the page: a second tap must not be told it is short
    if (isBuying) return false;
    auto* audio = SimpleAudioEngine::getInstance();
    audio->stopEffect(voiceId);
    int money = storedMoney();
    // The exact sum is enough: 5 coins buy a page priced 5, while 4 bring the refusal. Its voice
    // id is kept, so the next tap on the lock cuts the voice off instead of starting a second one
    // over it.
    if (price > money) {
        audio->playEffect("snd/sfx/boing_1.mp3");
        char voice[64];
        std::snprintf(voice, sizeof voice, "snd/suchef/history_open_%d_%d.mp3", 0, language() == 1 ? 1 : 0);
        voiceId = audio->playEffect(voice);
        lock->playLabel(locks::kInstance, "locked");
        return false;
    }

    isBuying = true;
    audio->playEffect("snd/sfx/cash.mp3");
    audio->playEffect("snd/sfx/children.mp3");
    ParticleSystemQuad* burst = ParticleSystemQuad::create("particle/money.plist");
    burst->setAutoRemoveOnFinish(true);
    const Size bar = coinBar->getContentSize();
    burst->setPosition(bar.width / 2, bar.height / 2);
    burst->setScale(1.0f);
    coinBar->addChild(burst, 1);
    // The tag lets callbackLeft cancel the opening when the player leaves the page within that
    // second.
    Action* open = runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create(this, &history_main::openHistory)));
    open->setTag(kOpenTag);

    // The coins and the page go into the store together, so that closing the album or
    // leaving the hub before the page opens cannot lose the page.
    money -= kPrices[myIdx];
    // Comes after the price was read with the old count. With 4 pages and 12 coins, kPrices[4] is
    // 10, so 2 coins remain and myIdx becomes 5.
    myIdx += 1;
    Settings::setInt(Settings::money, money);
    Settings::setInt(Settings::history, myIdx);
    Settings::flush();
    char text[16];
    std::snprintf(text, sizeof text, "%d", money);
    coinCounter->setString(text);
    lock->playLabel(locks::kInstance, "open");
    return false;
}

// currentPage stays as it is, for the page under the cover is the one just bought. The right arrow
// returns unless that was page 12.
void history_main::openHistory() {
    isBuying = false;
    if (isHidden && cover) {
        isHidden = false;
        cover->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create()));
        dropCover();
    }
    // the page was counted at the paying tap
    if (myIdx <= kPages - 1) rightArrow->setVisible(true);
}

// Draws currentPage, so the caller has to change that first.
void history_main::replaceUnderPage() {
    if (underPage) underPage->removeFromParent();
    underPage = makePage(currentPage);
    book->addChild(underPage, 1);
}

// The pointer is cleared at once, while the old sprite fades for 0.2 seconds and removes itself.
// The reset at 0.3 seconds then adds the new top page after the old one has gone.
void history_main::fadeTopPage() {
    if (topPage) topPage->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create()));
    topPage = nullptr;
}

// isTurning stays set until the reset has run, so a turn that did not schedule one would leave
// both arrows dead.
void history_main::scheduleReset(float delay) {
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(this, &history_main::resetContents)));
}

// With 3 pages bought, going from 2 to 3 fades the old page away. Going from 3 to 4 passes myIdx,
// so page 4 gets a cover and the right arrow disappears.
void history_main::callbackRight(Ref*) {
    if (isTurning || currentPage >= kPages) return;
    leftArrow->setVisible(true);
    isTurning = true;
    SimpleAudioEngine::getInstance()->playEffect(kClick);
    currentPage += 1;
    log("myIdx [%d] currentPage [%d]", myIdx, currentPage);
    if (currentPage == kPages) rightArrow->setVisible(false);
    if (currentPage > myIdx) {  // not bought yet
        log("ishidden");
        rightArrow->setVisible(false);
        // The pages are swapped without a fade here, since the cover lies above them at z 10.
        buildCover();
        replaceUnderPage();
        if (topPage) topPage->removeFromParent();
        topPage = nullptr;
        scheduleReset(0);
    } else {
        replaceUnderPage();
        fadeTopPage();
        scheduleReset(0.3f);
    }
}

// A covered page can be left only when at least one page is bought: with none, currentPage is 1
// and the first test returns.
void history_main::callbackLeft(Ref*) {
    if (isTurning || currentPage <= 1) return;
    rightArrow->setVisible(true);
    isTurning = true;
    SimpleAudioEngine::getInstance()->playEffect(kClick);
    currentPage -= 1;
    log("myIdx [%d] currentPage [%d]", myIdx, currentPage);
    if (currentPage == 1) leftArrow->setVisible(false);
    if (isHidden) {  // leaving the covered page
        log("ishidden");
        isHidden = false;
        if (isBuying) {
            // the page is already counted; its opening has no cover left to lift
            stopActionByTag(kOpenTag);
            isBuying = false;
        }
        if (cover) cover->removeFromParent();
        dropCover();
        if (underPage) underPage->removeFromParent();
        if (topPage) topPage->removeFromParent();
        topPage = nullptr;
        underPage = makePage(currentPage);
        book->addChild(underPage, 1);
        scheduleReset(0);
    } else {
        replaceUnderPage();
        fadeTopPage();
        scheduleReset(0.3f);
    }
}

// The new top page has the same picture as underPage, so its arrival changes nothing on screen; it
// is there to be faded at the next turn. It relies on the turn having cleared topPage, or the
// older sprite would stay in the book with no pointer to it.
void history_main::resetContents() {
    isTurning = false;
    topPage = makePage(currentPage);
    log("history_main::resetContents currentPage[%d]", currentPage);
    book->addChild(topPage, 2);
}

void history_main::callbackClose(Ref*) {
    SimpleAudioEngine::getInstance()->playEffect(kClick);
    dismiss();
}

// Stopping the effects keeps a long voice from talking on over the hub. A purchase still waiting
// for its opening loses nothing, because it was stored at the tap.
void history_main::dismiss() {
    if (isDismissed()) return;
    SimpleAudioEngine::getInstance()->stopAllEffects();
    PopupLayer::dismiss();
}
