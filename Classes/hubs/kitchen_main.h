#pragma once
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/ScrollView.h"
#include "frame/SceneLayer.h"

class kitchen_chef;
class kitchen_suchef;
class kitchen_oven;
class kitchen_door;

namespace engine {
class Animate;
class Layer;
}  // namespace engine

// The kitchen hub: one wide kitchen picture, dragged sideways on screens no wider than
// 1024, with the chef, the sous-chef, the oven (game 1), the door, six props and eight
// hotspots that start the minigames. Its buttons lead to the main menu, the album and the
// counter below, and stay quiet while the album is open.
class kitchen_main : public SceneLayer<kitchen_main>, public engine::ScrollViewDelegate {
public:
    // a layer that never took the stage never ran its exit step
    ~kitchen_main() override;
    static constexpr const char* kName = "kitchen_main";
    static constexpr const char* kOwner = "index_page";
    static constexpr bool kHideKidoz = true;

    static constexpr float kScrollMaxWidth = 1024;  // wider screens show the kitchen's left end, still
    static constexpr float kFrameDelay = 0.1f;       // of the oven's and the door's animations

    static kitchen_main* sharedkitchen_main() { return liveInstance(); }

    void callbackClose(engine::Ref* sender) override;
    void callbackBook(engine::Ref* sender);
    void callbackMove(engine::Ref* sender);
    void callbackMoveOut(engine::Ref* sender);
    // A minigame's hotspot: leaves for that minigame's scene (by its name in the scene table).
    void callbackMiniGame(const char* scene);

    void scrollViewDidScroll(engine::ScrollView* /*view*/) override {}
    void scrollViewDidZoom(engine::ScrollView* /*view*/) override {}

    // Not owned: nodes of the scene graph.
    kitchen_chef* chef = nullptr;
    kitchen_suchef* suchef = nullptr;
    engine::ScrollView* scrollView = nullptr;
    engine::Layer* kitchenLayer = nullptr;
    kitchen_oven* oven = nullptr;
    kitchen_door* door = nullptr;
    // Held from createBG until the scene leaves the stage.
    engine::RefPtr<engine::Animate> ovenAnimation;
    engine::RefPtr<engine::Animate> doorAnimation;

protected:
    void createBG() override;
    bool setup() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<kitchen_main>;
    kitchen_main() = default;
    static engine::Animate* frameAnimation(const char* format, int frames);
    // False, and nothing else, while the album is open; else the click.
    static bool answer();
};
