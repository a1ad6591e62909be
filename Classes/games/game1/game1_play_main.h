#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "frame/SceneLayer.h"

class PageScrollLayer;

namespace engine {
class LayerColor;
class LWFNode;
class MenuItemImage;
}  // namespace engine

// Game 1's shopping scene: four shelf pages of food boxes behind two arrows; the child drags
// foods onto the basket, which records up to "materialIdx" + 2 different ids in
// Management's pickedFood (each at most once); refresh empties it, go has it checked.
//
// A drag belongs to the finger that touched the box: other fingers neither move nor end it
// nor change its food; a drag that ends off the basket, is refused or is cancelled glides
// back to where it began.
class game1_play_main : public SceneLayer<game1_play_main> {
public:
    static constexpr const char* kName = "game1_play_main";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kMultiTouch = true;
    static constexpr bool kPurgeTextures = false;
    static constexpr bool kLogDestructor = false;

    static constexpr int kPages = 4;

    // a layer that never took the stage never ran its exit step
    ~game1_play_main() override { releaseRetained(); }

    static game1_play_main* sharedgame1_play_main() { return liveInstance(); }

    // The pager's page-changed callback; page0 is the page now shown, counted from 0.
    void resetNavi(int page0);

    void callbackNext(engine::Ref* sender);  // right arrow
    void callbackPre(engine::Ref* sender);   // left arrow
    void ResetisMove() { isMove = false; }
    void callbackRe(engine::Ref* sender);  // refresh: empty the basket
    void callbackGo(engine::Ref* sender);  // go: have the basket checked

    // Called by a food box when the touch touchId begins on it: the drag of foodId starts
    // unless another finger is dragging (or its food is gliding back). True when it started.
    bool startDrag(int foodId, int touchId);

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // The glide back has ended: no drag any more.
    void removeItem();

    // Not owned: nodes of the scene graph.
    PageScrollLayer* scroller = nullptr;
    engine::Sprite* pageDots[kPages] = {nullptr, nullptr, nullptr, nullptr};  // page marks, never shown
    engine::LayerColor* scrollHolder = nullptr;
    engine::LWFNode* suchefMovie = nullptr;
    engine::Sprite* categoryTitle = nullptr;  // title of the shelf page just reached
    engine::Sprite* dragSprite = nullptr;     // the food under the finger, or null
    engine::Sprite* basketHitBox = nullptr;   // invisible copy of the basket: the drop zone
    engine::MenuItemImage* nextArrow = nullptr;
    engine::MenuItemImage* prevArrow = nullptr;
    std::vector<engine::Sprite*> basketFoods;  // food pictures left in the basket, in drop order

    // Kept from init until the scene leaves the stage.
    std::vector<engine::RefPtr<engine::Layer>> pages;

    engine::Vec2 touchStart;  // where the drag (or, without one, the latest touch) began
    int currentPage = 0;      // 1-based page shown
    bool isMove = false;      // an arrow was pressed less than 0.5 s ago
    bool isDragging = false;  // a food is being dragged or gliding back
    int dragFoodId = 0;
    int dragTouchId = -1;  // the finger dragging, -1 when none is
    int basketCapacity = 0;
    int pickedCount = 0;
    unsigned lastVoiceId = 0;                         // the last category voice
    bool categoryVoicePlayed[kPages] = {false, false, false, false};  // slot p - 1 for page p

protected:
    void createBG() override;
    void afterMusic() override;
    bool setup() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<game1_play_main>;
    game1_play_main() = default;
    void createScroll();
    void turnPage(bool next);
    // The touch of the current drag among touches, or null.
    engine::Touch* dragTouch(const std::vector<engine::Touch*>& touches) const;
    void drop(const engine::Vec2& at);
    bool isRecorded(int foodId) const;
    void record(int foodId);
    void leaveInBasket();
    // The food glides back to where the drag began, then the drag ends.
    void glideBack();
};
