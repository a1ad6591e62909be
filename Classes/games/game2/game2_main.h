#pragma once
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "frame/SceneLayer.h"

namespace engine {
class LWFNode;
}  // namespace engine
class game2_npc;

// Game 2's till: three customers in shuffled order each show a price and a payment from
// the row "game2_idx"; the child switches coins on the tray to the change and presses the
// knob. A right change advances the row and sees the customer off; a wrong one leaves
// everything as it stands. After the third customer, the ending.
class game2_main : public SceneLayer<game2_main> {
public:
    static constexpr const char* kName = "game2_main";
    static constexpr const char* kOwner = "counter_main";
    static constexpr SceneKeys kKeys = SceneKeys::Own;
    static constexpr bool kMultiTouch = true;

    static constexpr int kRows = 100;
    static const int game2_price[kRows];
    static const int game2_payment[kRows];
    static constexpr int kNpcs = 8;
    static constexpr int kServed = 3;
    static constexpr int kPopOpen = 100;  // popState while the knob answers

    static game2_main* sharedgame2_main() { return liveInstance(); }

    // The price row: the stored "game2_idx", or 0 when the store holds a value outside 0..99.
    static int currentRow();

    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event) override;
    void callbackClose(engine::Ref* sender) override;
    void callbackInfo(engine::Ref* sender);
    // A coin toggle of `value` was just switched on (or off).
    void callbackCash(int value, bool on);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // Steps of one customer, each started by the one before.
    void setNpc();
    void setPrice();
    void setNpcPrice();
    void createPop();
    void openPop();
    void closePop();
    void removeNpc();
    void clearGame();

    // Not owned: children of the layer, or of the till movie (priceTag), the knob
    // (knobHint); null while not on stage.
    engine::LWFNode* cashMovie = nullptr;
    engine::Sprite* priceTag = nullptr;
    game2_npc* curNpc = nullptr;
    engine::Sprite* priceBag = nullptr;
    engine::Sprite* paymentBag = nullptr;
    engine::Sprite* moneyCounter = nullptr;
    engine::Sprite* moneyPop = nullptr;
    engine::Sprite* knob = nullptr;
    engine::Sprite* knobHint = nullptr;
    engine::Sprite* deskFront = nullptr;
    engine::RefPtr<engine::Animate> knobAnimate;

    int cash = 0;
    int productPrice = 0;
    int payment = 0;
    int popState = 0;
    int npcIdx = 0;
    int npcOrder[kNpcs] = {};
    bool isFirstCash = true;

protected:
    void beforeMusic() override;
    void afterMusic() override;
    void createBG() override;
    bool setup() override;
    void releaseRetained() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<game2_main>;
    game2_main() = default;

    void shuffleNpcs();
    // Runs `move` on the node in `slot`, then takes it off and clears the slot if it still names it.
    template <class N>
    void moveAndRemove(N*& slot, engine::FiniteTimeAction* move);
    template <class N>
    void removeNow(N*& slot);
    engine::Sprite* addBag(const char* picture, const engine::Vec2& at, int amount);
    // Closes a help popup still shown, then hands over to the scene named name.
    void goToScene(const char* name);
};
