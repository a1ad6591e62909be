/*
 * Lays pages side by side on one layer and shows another page by sliding the whole layer
 * horizontally. The next, previous and direct moves each start a slide, update currentScreen, tell
 * the owner and then reorder the pages. The touch handlers drag the layer with the finger and on
 * release pick one of those three moves. currentScreen counts from 1, while the pages array and
 * the owner's call count from 0.
 */
#include "frame/PageScrollLayer.h"

#include <utility>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"

using namespace engine;

namespace {
constexpr int kSlideTag = 0x5c70;
constexpr float kEaseRate = 0.3f;
constexpr int kShownZ = 100;
constexpr int kHiddenZ = 1;
}  // namespace

PageScrollLayer* PageScrollLayer::create(const std::vector<Layer*>& pages, int widthOffset) {
    auto* layer = new PageScrollLayer();
    return engine::autoreleasedIf(layer, layer->initWithPages(pages, widthOffset));
}

bool PageScrollLayer::initWithPages(const std::vector<Layer*>& list, int widthOffset) {
    if (!Layer::init()) return false;
    // Both checks come before the first addChild(), so a refused list leaves no page attached.
    if (list.size() > size_t(kMaxPages)) return false;
    for (Layer* page : list)
        if (!page) return false;
    currentScreen = 1;
    winSize = Director::getInstance()->getWinSize();
    scrollWidth = int(winSize.width - float(widthOffset));
    for (size_t i = 0; i < list.size(); ++i) {
        pages[i] = list[i];
        pages[i]->setAnchorPoint(Vec2(0, 0));
        // With a window 960 wide the pages stand at x = 0, 960, 1920 and 2880.
        pages[i]->setPosition(float(i) * winSize.width, 0);
        addChild(pages[i], 10 - int(i));
    }
    totalScreens = int(list.size());
    return true;
}

void PageScrollLayer::onEnter() { Layer::onEnter(); }

void PageScrollLayer::onExit() { Layer::onExit(); }

void PageScrollLayer::slideTo(float x, float duration) {
    // a slide still running would fight the new one
    stopActionByTag(kSlideTag);
    Action* slide = EaseIn::create(MoveTo::create(duration, Vec2(x, 0)), kEaseRate);
    slide->setTag(kSlideTag);
    runAction(slide);
}

void PageScrollLayer::setPageChanged(PageChanged call, bool tellJumps) {
    pageChanged = std::move(call);
    tellsJumps = tellJumps;
}

void PageScrollLayer::tellOwner(bool jump) {
    if (pageChanged && (!jump || tellsJumps)) pageChanged(currentScreen - 1);
}

void PageScrollLayer::reorderPages() {
    for (int i = 0; i < 3; ++i)
        if (pages[i]) reorderChild(pages[i], currentScreen - 1 == i ? kShownZ : kHiddenZ);
}

void PageScrollLayer::moveToNextPage() {
    if (currentScreen >= totalScreens) return;
    // The old 1-based number equals the 0-based index of the next page, so this must come before
    // the increment: from page 2 at width 960 the target is -1920, where page 3 stands.
    slideTo(-(float(currentScreen) * winSize.width), 0.2f);
    currentScreen += 1;
    tellOwner(false);
    reorderPages();
}

void PageScrollLayer::moveToPreviousPage() {
    if (currentScreen <= 1) return;
    slideTo(-(float(currentScreen - 2) * winSize.width), 0.2f);
    currentScreen -= 1;
    tellOwner(false);
    reorderPages();
}

void PageScrollLayer::moveToPage(int page) {
    if (page < 1 || page > totalScreens) return;
    slideTo(-(float(page - 1) * winSize.width), 0.3f);
    currentScreen = page;
    tellOwner(true);
    reorderPages();
}

static Vec2 inParent(const Node* node, Touch* touch) {
    // Measured in the parent's space because the pager itself moves during a drag, which would
    // shift x in its own space.
    Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

bool PageScrollLayer::onTouchBegan(Touch* touch, Event*) {
    startSwipe = int(inParent(this, touch).x);
    return true;
}

void PageScrollLayer::onTouchMoved(Touch* touch, Event*) {
    float x = inParent(this, touch).x;
    setPosition(float((1 - currentScreen) * scrollWidth) + (x - float(startSwipe)), 0);
}

void PageScrollLayer::onTouchEnded(Touch* touch, Event*) {
    int dx = int(inParent(this, touch).x) - startSwipe;
    int threshold = scrollWidth / 8;
    // With scrollWidth 960 the threshold is 120, so a drag of -121 turns the page and -120 does
    // not. A short drag, or one past either end, slides back through moveToPage(), which the owner
    // hears of only when tellsJumps is set.
    if (dx < -threshold && currentScreen + 1 <= totalScreens) moveToNextPage();
    else if (dx > threshold && currentScreen - 1 > 0) moveToPreviousPage();
    else moveToPage(currentScreen);
}
