#pragma once
#include <functional>
#include <vector>

#include "engine/base/types.h"
#include "engine/node/Layer.h"

// Horizontal pager: up to four full-window pages side by side. Moves slide the pager one
// page (or to a given page) and tell the owning scene through the call it handed in.
// The swipe handlers exist but the pager registers no listener for them itself.
class PageScrollLayer : public engine::Layer {
public:
    static constexpr int kMaxPages = 4;

    // Null when given more than kMaxPages pages or a null page.
    static PageScrollLayer* create(const std::vector<engine::Layer*>& pages, int widthOffset);
    ~PageScrollLayer() override = default;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // The owner's page-changed call (its resetNavi), with the page now shown counted from 0,
    // made before a move returns: on every next and previous move, and on moveToPage too
    // when tellJumps.
    using PageChanged = std::function<void(int page0)>;
    void setPageChanged(PageChanged call, bool tellJumps);

    // Each does nothing when it would leave pages 1..totalScreens.
    void moveToNextPage();
    void moveToPreviousPage();
    void moveToPage(int page);  // 1-based

    engine::Layer* pages[kMaxPages] = {nullptr, nullptr, nullptr, nullptr};
    engine::Size winSize;
    int scrollWidth = 0;
    int currentScreen = 0;
    int totalScreens = 0;
    int startSwipe = 0;

protected:
    PageScrollLayer() = default;
    bool initWithPages(const std::vector<engine::Layer*>& pages, int widthOffset);

private:
    void slideTo(float x, float duration);
    void tellOwner(bool jump);
    void reorderPages();

    PageChanged pageChanged;
    bool tellsJumps = false;
};
