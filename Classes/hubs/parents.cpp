/*
 * Builds the grown-ups' page as a fixed background and close button around a vertical scroll view
 * with two pictures and four link buttons. The page shares the isParentsOpen flag with index_page:
 * links act only while it is set, and closing clears it. Link taps go through follow, which checks
 * the flag, clicks and then calls the chosen Management method. The scroll, content and item
 * pointers are borrowed from the scene graph, so whatever removes those nodes also has to null
 * them.
 */
#include "hubs/parents.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/texture/TextureCache.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/MenuButton.h"
#include "frame/Settings.h"
#include "hubs/index_page.h"

using namespace engine;

namespace {

void click() { SimpleAudioEngine::getInstance()->playEffect("snd/sfx/pop_small.mp3"); }

}  // namespace

parents* parents::create() {
    parents* p = new parents();
    return engine::autoreleasedIf(p, p->init());
}

parents::~parents() { log("parents::~parents()"); }

bool parents::init() {
    if (!Layer::init()) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    const float W = visibleSize.width, H = visibleSize.height;

    Sprite* logoPicture = Sprite::create("img/logo/logo.png");
    logoPicture->setPosition(W / 2, H / 2);
    addChild(logoPicture, 0);

    // Added to the page itself at z 12, above the scroll view at z 1, so it neither scrolls away
    // nor gets covered.
    addImageButton(this, "img/parents/btn_x.png", Vec2(50, H - 50), 12, [this](Ref* s) { callbackClose(s); });

    Sprite* bg = Sprite::create("img/parents/kelm_parents_gb.png");
    bg->setPosition(W / 2, H / 2);
    // Shares z 0 with the logo picture; the one added later is drawn on top, so the order of the
    // two addChild calls matters.
    addChild(bg, 0);

    createScroll();
    return true;
}

// Positions inside content count from its bottom edge, so the links at y 90 to 380 lie at the end
// of the page and the first picture, at 2020, near its top.
void parents::createScroll() {
    const float W = visibleSize.width;

    content = Layer::create();
    content->setContentSize(Size(W, kViewHeight));
    content->setAnchorPoint(Vec2(0, 0));

    // The content layer is the container from the start: the scrolled size is the
    // container's, so setting it on a placeholder container would be lost.
    scroll = ScrollView::create(Size(W, kViewHeight), content);
    scroll->setContentSize(Size(content->getContentSize().width, kContentHeight));
    // A negative offset pushes the content down: at -2400 the window starts at content y 2400, so
    // the page opens at its top end rather than at the links.
    scroll->setContentOffset(Vec2(0, -2400), false);
    scroll->setDelegate(this);
    scroll->setBounceable(true);
    scroll->setAnchorPoint(Vec2(0, 0));
    scroll->setPosition(0, 0);
    scroll->setClippingToBounds(true);
    scroll->setContainer(content);
    scroll->setDirection(ScrollView::Direction::VERTICAL);
    // the menu's door and video buttons still answer under the page
    scroll->setSwallowTouches(false);
    addChild(scroll, 1);

    // The market decides both which language setting is read and the file suffix: language 1 gives
    // kelm_parents1_1_c.png with the flag set and kelm_parents1_1.png without it.
    const bool china = Settings::getBool(Settings::ChinaMarket);
    char page1[64], page2[64];
    if (china) {
        int n = Settings::getInt(Settings::Chinalanguage);
        snprintf(page1, sizeof page1, "img/parents/kelm_parents1_%d_c.png", n);
        snprintf(page2, sizeof page2, "img/parents/kelm_parents2_%d_c.png", n);
    } else {
        int n = Settings::getInt(Settings::language);
        snprintf(page1, sizeof page1, "img/parents/kelm_parents1_%d.png", n);
        snprintf(page2, sizeof page2, "img/parents/kelm_parents2_%d.png", n);
    }
    // Loads both pictures ahead of the Sprite::create calls, which then find them in the texture
    // cache.
    TextureCache::getInstance()->preload({page1, page2});
    Sprite* p1 = Sprite::create(page1);
    p1->setPosition(W / 2, 2020);
    content->addChild(p1, 1);
    Sprite* p2 = Sprite::create(page2);
    p2->setPosition(W / 2, 740);
    content->addChild(p2, 1);

    scroll->setContentOffset(Vec2(0, -2400), false);

    reviewItem = addImageButton(content, "img/parents/banner02.png", Vec2(W / 2, 90), 12,
                                [this](Ref* s) { callbackReview(s); });
    appItem = addImageButton(content, "img/parents/banner01.png", Vec2(W / 2, 245), 12,
                             [this](Ref* s) { callbackapp(s); });
    addImageButton(content, "img/parents/parents_bt_facebook.png", Vec2(W / 2 - 80, 380), 12,
                   [this](Ref* s) { callbackface(s); });
    addImageButton(content, "img/parents/parents_bt_home.png", Vec2(W / 2 + 80, 380), 12,
                   [this](Ref* s) { callbackhome(s); });

    // In this market only the two small link buttons remain. Hidden menu items take no taps, so
    // the banners need no further check in their callbacks.
    if (china) {
        reviewItem->setVisible(false);
        appItem->setVisible(false);
    }
}

// Removing the scroll view takes the pages and buttons with it, so all four pointers are nulled
// together. A second call finds scroll null and does nothing.
void parents::removeScroll() {
    if (!scroll) return;
    scroll->removeFromParentAndCleanup(true);
    scroll = nullptr;
    content = nullptr;
    reviewItem = appItem = nullptr;
}

void parents::onEnter() {
    Layer::onEnter();
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    // Scene-graph priority ties the listener to this node. The three handlers it forwards to are
    // empty in this class.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
}

// The children go first, because removeUnusedTextures can free only textures that no sprite holds
// any more. The pointers are nulled since their nodes were removed with the children.
void parents::onExit() {
    unscheduleAllCallbacks();
    removeAllChildrenWithCleanup(true);
    scroll = nullptr;
    content = nullptr;
    reviewItem = appItem = nullptr;
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

// False as well when no menu is live, so a link can't act without its menu.
bool parents::linksLive() {
    index_page* menu = index_page::sharedindex_page();
    return menu && menu->isParentsOpen;
}

// Takes a pointer to a Management member function, so the four links share one check. The flag is
// tested before the click: a tap on a raised page makes no sound and opens nothing.
void parents::follow(void (Management::*open)()) {
    if (!linksLive()) return;
    click();
    (Management::sharedManagement()->*open)();
}

// Raises the page by one screen height in 0.15 s. The flag is cleared at once, not when the move
// ends, so the links are already dead while the page slides away.
void parents::callbackClose(Ref*) {
    click();
    runAction(MoveTo::create(0.15f, Vec2(0, visibleSize.height)));
    if (index_page* menu = index_page::sharedindex_page()) menu->isParentsOpen = false;
    // Scrolls back near the top for the next opening. scroll is null after removeScroll or onExit,
    // hence the check.
    if (scroll) scroll->setContentOffset(Vec2(0, -2370), false);
}

void parents::callbackReview(Ref*) { follow(&Management::openReview); }

void parents::callbackapp(Ref*) { follow(&Management::openCompanyApp); }

void parents::callbackface(Ref*) { follow(&Management::openCompanyFace); }

void parents::callbackhome(Ref*) { follow(&Management::openCompanyHome); }
