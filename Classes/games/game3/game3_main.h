#pragma once
#include "engine/base/RefPtr.h"
#include "frame/SceneLayer.h"

class PageScrollLayer;
namespace engine {
class LWFNode;
class LayerColor;
class MenuItem;
}  // namespace engine

// Game 3's sorting scene: five foods drawn from the shelf's 24 lie in a row; the child
// pages the four shelf pages with two arrows and drags each food onto its box. After the
// fifth the waiter smiles, the result popup pays 3 coins and the street comes back.
class game3_main : public SceneLayer<game3_main> {
public:
    static constexpr const char* kName = "game3_main";
    static constexpr const char* kOwner = "building_main";
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static constexpr int kFoods = 5;
    static constexpr int kPoolSize = 24;
    static constexpr int kPool[kPoolSize] = {1,  2,  4,  5,  7,  8,  10, 11, 12, 13, 14, 15,
                                             17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29};
    static constexpr int kPages = 4;
    static constexpr float kPagingGuard = 0.5f;
    // From the fifth right drop: the clear voice after kClearDelay, the result popup
    // kResultDelay later, the street kLeaveDelay after that.
    static constexpr float kClearDelay = 0.3f;
    static constexpr float kResultDelay = 3;
    static constexpr float kLeaveDelay = 6;
    static constexpr const char* kWaiterInstance = "game02_waiter";

    static game3_main* sharedgame3_main() { return liveInstance(); }

    void createScroll();
    void callbackNext(engine::Ref* sender);
    void callbackPre(engine::Ref* sender);
    void ResetisMove();
    // The pager's page-changed callback; page0 is the page now shown, counted from 0.
    void resetNavi(int page0);
    // A food dropped on its box. Counts up to kFoods; the fifth starts the ending, once.
    void right();
    void ClearGame();
    void showResult();
    void goBack();

    // Not owned unless said: the scene graph owns every node.
    engine::RefPtr<engine::Layer> pageArray[kPages];  // owned until the scene leaves the stage
    PageScrollLayer* scroller = nullptr;
    engine::LayerColor* pageHolder = nullptr;
    engine::MenuItem* nextButton = nullptr;
    engine::MenuItem* prevButton = nullptr;
    engine::LWFNode* waiter = nullptr;
    int currentPage = 0;   // 1-based page shown
    bool isMove = false;   // an arrow was pressed less than kPagingGuard ago
    int heldFood = 0;      // food of the piece picked up last; 0 after a wrong drop
    int targetFood = 0;    // food of the box a touch last moved over; never cleared
    bool isHolding = false;
    int rightCount = 0;
    int foods[kFoods] = {0, 0, 0, 0, 0};  // the foods drawn, in their row's order

protected:
    void beforeMusic() override;
    void afterMusic() override;
    void createBG() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<game3_main>;
    game3_main() = default;
    void drawFoods();
    void playWaiter(const char* label);
};
