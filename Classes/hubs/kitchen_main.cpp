/*
 * Builds a sideways-scrolling kitchen and routes its taps to other scenes. createBG puts the
 * picture, characters, props and hotspots into kitchenLayer, the container of scrollView, so they
 * all move together when dragged; setup adds the buttons to the scene layer itself, so they stay
 * put. The door's sprite frames have to be in the cache before frameAnimation looks them up by
 * name, and the scrolled width has to be set before the sous-chef is placed from the right end.
 * The button and hotspot callbacks pass through answer() before they leave or open the album.
 */
#include "hubs/kitchen_main.h"

#include <cstdio>
#include <vector>

#include "engine/actions/Action.h"
#include "frame/PromotionPick.h"
#include "hubs/history_main.h"
#include "hubs/kitchen_chef.h"
#include "hubs/kitchen_door.h"
#include "hubs/kitchen_obj.h"
#include "hubs/kitchen_oven.h"
#include "hubs/kitchen_suchef.h"

using namespace engine;

namespace {

// One animated prop: the movie's path, the size handed to kitchen_obj, and its place in
// kitchenLayer coordinates, which scroll with the picture.
struct Prop {
    const char* movie;
    int w, h;
    float x, y;
};

const Prop kProps[] = {
    {"lwf/kitchen_pot2/kitchen_pot2.lwf", 130, 110, 315, 402},
    {"lwf/kitchen_dipper/kitchen_dipper.lwf", 300, 140, 370, 530},
    {"lwf/kitchen_carrot/kitchen_carrot.lwf", 110, 70, 585, 385},
    {"lwf/kitchen_soup/kitchen_soup.lwf", 220, 90, 640, 602},
    {"lwf/kitchen_water/kitchen_water.lwf", 140, 150, 906, 419},
    {"lwf/kitchen_pot/kitchen_pot.lwf", 170, 250, 1180, 480},
};

}  // namespace

// Frame names are numbered from 1, so format needs exactly one int conversion:
// "vorlin_kitchen_oven_0%d.png" with 6 frames asks for ..._01.png to ..._06.png. With all six
// found, one pass lasts 6 x 0.1 = 0.6 s. The caller has to hold on to the result if it is needed
// beyond the current frame.
Animate* kitchen_main::frameAnimation(const char* format, int frames) {
    std::vector<SpriteFrame*> list;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int i = 1; i <= frames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        if (SpriteFrame* f = cache->getSpriteFrameByName(name)) list.push_back(f);  // a missing frame is skipped
    }
    Animation* animation = Animation::createWithSpriteFrames(list, kFrameDelay);
    // The sprite keeps the last frame when the animation ends instead of jumping back to the one
    // it showed before.
    animation->setRestoreOriginalFrame(false);
    return Animate::create(animation);
}

void kitchen_main::createBG() {
    const float W = size.width, H = size.height;
    Sprite* bg = Sprite::create("img/kitchen/vorlin_kitchen_bg01.png");
    const float BW = bg->getContentSize().width;

    kitchenLayer = Layer::create();
    kitchenLayer->setContentSize(Size(W, H));
    kitchenLayer->setAnchorPoint(Vec2(0, 0));

    scrollView = ScrollView::create(Size(W, H), kitchenLayer);
    // The scrolled width is the picture's, not the screen's, so the drag range is BW - W. The
    // sous-chef's position below reads this size back.
    scrollView->setContentSize(Size(BW, H));
    scrollView->setDelegate(this);
    // Without bounce a drag stops at the picture's edges and never shows the empty space beyond
    // them.
    scrollView->setBounceable(false);
    scrollView->setAnchorPoint(Vec2(0, 0));
    scrollView->setPosition(0, 0);
    scrollView->setClippingToBounds(true);
    scrollView->setDirection(ScrollView::Direction::HORIZONTAL);
    scrollView->setContentOffset(Vec2(0, 0), false);
    addChild(scrollView, 5);
    // The comparison is strict: a screen exactly 1024 wide can still be dragged.
    if (W > kScrollMaxWidth) scrollView->setTouchEnabled(false);

    // Sprites are anchored at their centre, so BW / 2 puts the picture's left edge at x = 0 of the
    // container.
    bg->setPosition(BW / 2, H / 2);
    kitchenLayer->addChild(bg, 1);

    chef = kitchen_chef::gameWithName("lwf/kitchen_chef/kitchen_chef.lwf", 250, 260);
    chef->setPosition(110, 240);
    kitchenLayer->addChild(chef, 5);
    chef->playLabel(kitchen_chef::kInstance, "breath");

    suchef = kitchen_suchef::gameWithName("lwf/kitchen_suchef/kitchen_suchef.lwf", 250, 260);
    // Measured from the right end of the scrolled content, so a wider picture moves the sous-chef
    // along with it.
    suchef->setPosition(scrollView->getContentSize().width - 240, 220);
    kitchenLayer->addChild(suchef, 5);
    suchef->playLabel(kitchen_suchef::kInstance, "breath");

    // Has to come before both frameAnimation calls: they find frames only by name in this cache,
    // and names not yet loaded would be skipped, leaving an empty animation.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("img/kitchen/kitchen_door.plist");
    // The RefPtr members keep both animations alive past this frame, until releaseRetained drops
    // them.
    ovenAnimation = frameAnimation("vorlin_kitchen_oven_0%d.png", 6);
    doorAnimation = frameAnimation("vorlin_kitchen_door_0%d.png", 3);

    oven = kitchen_oven::gameWithName("img/kitchen/vorlin_kitchen_oven_01.png");
    oven->setPosition(366, 205);
    kitchenLayer->addChild(oven, 4);

    door = kitchen_door::gameWithName("img/kitchen/vorlin_kitchen_door_01.png");
    door->setPosition(721, 207);
    kitchenLayer->addChild(door, 4);

    for (const Prop& p : kProps) {
        kitchen_obj* prop = kitchen_obj::gameWithName(p.movie, p.w, p.h);
        prop->setPosition(p.x, p.y);
        kitchenLayer->addChild(prop, 4);
    }

    // the minigames' hotspots: each tap leaves for its minigame's scene
    struct Hotspot {
        float x, y;
        const char* scene;
    };
    // Eight spots lead to six scenes, because minigames 4 and 6 have two spots each. Heights are
    // relative to the middle of the screen, as the picture is centred there: with H = 768 the
    // first spot sits at y = 394.
    const Hotspot hotspots[] = {
        {310, H / 2 + 10, "minigame_1_main"},  {590, H / 2, "minigame_2_main"},
        {900, H / 2 + 10, "minigame_3_main"},  {700, H / 2 + 200, "minigame_4_main"},
        {600, H / 2 + 200, "minigame_4_main"}, {1170, H / 2 + 30, "minigame_5_main"},
        {290, H / 2 + 160, "minigame_6_main"}, {430, H / 2 + 160, "minigame_6_main"},
    };
    for (const Hotspot& s : hotspots) {
        // The lambda captures this pointer by value. The array and s are gone by the time of a
        // tap, but the string literal lives for the whole run.
        const char* scene = s.scene;
        auto* item = addImageButton(kitchenLayer, "img/btn/touch.png", Vec2(s.x, s.y), 10,
                                    [this, scene](Ref*) { callbackMiniGame(scene); });
        // Zero opacity hides the touch picture while the item still takes taps; setting it
        // invisible would switch the taps off as well.
        item->getParent()->setOpacity(0);
    }
}

bool kitchen_main::setup() {
    // the back button is the skeleton's; these two follow it at the same z
    addMenuButton(this, "img/btn/vorlin_ui_his.png", Vec2(150, size.height - 50), 10, &kitchen_main::callbackBook);
    addMenuButton(this, "img/btn/vorlin_ui_down.png", Vec2(size.width - 50, size.height - 50), 10,
                  &kitchen_main::callbackMove);
    PromotionPick::run(this, PromotionPick::Kind::Kitchen);
    return true;
}

kitchen_main::~kitchen_main() = default;

void kitchen_main::releaseRetained() {
    ovenAnimation = nullptr;
    doorAnimation = nullptr;
}

// Has a side effect: a true result has already played the click. Call it once per tap, and before
// changing scene.
bool kitchen_main::answer() {
    if (Management::isPopupOpen()) return false;
    playClick();
    return true;
}

void kitchen_main::callbackClose(Ref*) {
    if (answer()) goTo("index_page");
}

void kitchen_main::callbackBook(Ref*) {
    if (!answer()) return;
    if (history_main* album = history_main::create()) album->show();
}

void kitchen_main::callbackMove(Ref*) {
    if (answer()) goTo("counter_main");
}

// Plain forwarding, so the popup check and the click still happen once.
void kitchen_main::callbackMoveOut(Ref* sender) { callbackMove(sender); }

void kitchen_main::callbackMiniGame(const char* scene) {
    if (answer()) goTo(scene);
}
