#pragma once
#include "engine/base/types.h"
#include "engine/event/Event.h"
#include "frame/PopupLayer.h"

class locks;

namespace engine {
class Label;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace engine

// The album: twelve pages bought one at a time with coins. It drops in over a black veil,
// turns the pages already bought with two arrows, and covers the first page not bought yet
// with its price, a lock and the coins held; a tap on the lock buys the page. It claims only
// the touches on its own buttons: everything else also reaches the hub underneath, whose
// controls stay quiet while a popup is open (Management::isPopupOpen()).
class history_main : public PopupLayer {
public:
    static constexpr int kPages = 12;
    // Price of the next page, by the number of pages already bought (100 in all).
    static constexpr int kPrices[kPages] = {5, 5, 5, 5, 10, 10, 10, 10, 10, 10, 10, 10};
    static constexpr int kOpenTag = 0x4f50;  // the pending openHistory of a purchase

    // Holds its own reference (not autoreleased); then show().
    static history_main* create();
    ~history_main() override;

    void show() override;
    void dismiss() override;

    void callbackClose(engine::Ref* sender);
    void callbackLeft(engine::Ref* sender);
    void callbackRight(engine::Ref* sender);
    // The purchase's delayed step: lifts the cover off the page just bought.
    void openHistory();
    // The page turn's delayed step: a fresh top page for currentPage.
    void resetContents();
    // Whether the world point lies in (0, 0, content size) of the node.
    static bool isNodeAtPoint(engine::Node* node, const engine::Vec2& point);

    // The purchase test; never claims the touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // "history" read back as a page count, 0..12.
    static int storedHistory();
    // "money" read back as coins held, never below 0.
    static int storedMoney();

    // Not owned: children of the album, of its book or of its cover.
    engine::Size winSize;
    engine::MenuItemImage* leftArrow = nullptr;
    engine::MenuItemImage* rightArrow = nullptr;
    unsigned voiceId = 0;
    engine::Sprite* book = nullptr;
    engine::Sprite* topPage = nullptr;
    engine::Sprite* underPage = nullptr;
    int currentPage = 0;   // page shown, 1..12
    bool isTurning = false;
    int myIdx = 0;         // pages bought, 0..12
    engine::Sprite* cover = nullptr;  // null while no cover is shown
    engine::Sprite* star = nullptr;
    locks* lock = nullptr;
    engine::Label* coinCounter = nullptr;
    engine::Sprite* coinBar = nullptr;
    int price = 0;         // price of the page under the cover
    bool isHidden = false;  // the page shown is covered
    bool isBuying = false;  // from the paying tap until the page opens

protected:
    friend class PopupLayer;  // make<T>()
    history_main() = default;
    bool init() override;

private:
    engine::Sprite* makePage(int page) const;
    engine::Vec2 pagePosition() const;
    void buildCover();
    void dropCover();
    void replaceUnderPage();
    void fadeTopPage();
    void scheduleReset(float delay);
};
