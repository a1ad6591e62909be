#pragma once
#include "frame/SceneLayer.h"

class counter_board;
class counter_boy;
class counter_cake;
class counter_cash;
class counter_girl;

// The counter hub, the shop-front room: the waiter boy, the pastry cook on wide screens,
// the cashier at the till (game 2), the cake display (game 4) and three drawing boards.
// Its buttons lead to the main menu, the street, the kitchen above and the album, and stay
// quiet while the album is open.
class counter_main : public SceneLayer<counter_main> {
public:
    static constexpr const char* kName = "counter_main";
    static constexpr const char* kOwner = "index_page";
    static constexpr bool kHideKidoz = true;

    static constexpr float kGirlMinWidth = 1050;  // the pastry cook needs a screen wider than this

    static counter_main* sharedcounter_main() { return liveInstance(); }

    void callbackClose(engine::Ref* sender) override;
    void callbackMoveOut(engine::Ref* sender);
    void callbackMove(engine::Ref* sender);
    void callbackBook(engine::Ref* sender);
    void callbackCake(engine::Ref* sender);
    void callbackCash(engine::Ref* sender);
    // The more-apps page.
    void openCroosPopup();

    // Not owned: children of the layer.
    counter_boy* boy = nullptr;
    counter_girl* girl = nullptr;  // null on screens not wide enough
    counter_cash* cashier = nullptr;
    counter_cake* cakeDisplay = nullptr;
    counter_board* board1 = nullptr;
    counter_board* board2 = nullptr;
    counter_board* board3 = nullptr;

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<counter_main>;
    counter_main() = default;
    static bool albumOpen();
};
