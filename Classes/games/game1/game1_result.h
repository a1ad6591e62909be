#pragma once
#include "frame/SceneLayer.h"

class game1_chef;
class game1_suchef;

namespace engine {
class LWFNode;
}

// Game 1's result scene: the sous-chef brings the basket, the check popup ticks the
// recipe's ingredients against it; a full match shows the dish, advances the dish and
// level and pays the reward, anything else angers the chef. Either way it returns to the
// kitchen on its own; keys only click.
class game1_result : public SceneLayer<game1_result> {
public:
    static constexpr const char* kName = "game1_result";
    static constexpr const char* kOwner = "kitchen_main";
    static constexpr bool kBackButton = false;
    static constexpr SceneKeys kKeys = SceneKeys::ClickOnly;

    static game1_result* sharedgame1_result() { return liveInstance(); }

    // Timed steps, run from action sequences.
    void setSuchef();
    void sayCheck();
    void checkResult();
    void setSuccess();
    void sayGood();
    void sayFail();
    void setFood2();
    void goMove();
    // Called by the check popup.
    void setFood1();  // every ingredient was in the basket
    void setFail();   // one was missing

    // Not owned: nodes of the scene graph.
    game1_chef* chef = nullptr;
    game1_chef* angryChef = nullptr;
    game1_suchef* suchef = nullptr;
    engine::LWFNode* potMovie = nullptr;
    engine::Sprite* basket = nullptr;  // the basket, after a success the dish

    int dishNumber = 0;  // the dish being checked, read before a success advances it

protected:
    void createBG() override;
    bool setup() override;

private:
    friend class SceneLayer<game1_result>;
    game1_result() = default;
};
