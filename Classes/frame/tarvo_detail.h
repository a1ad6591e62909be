#pragma once
#include "engine/node/Sprite.h"
#include "frame/PopupLayer.h"

// Full-screen page of the maker's other product: every touch but its close button's opens
// the product's store page, and the page stays open.
class tarvo_detail : public PopupLayer {
public:
    static constexpr const char* kClick = "snd/sfx/pop_small.wav";

    // Holds its own reference (not autoreleased); then show().
    static tarvo_detail* create();
    ~tarvo_detail() override;
    void show() override;

    void tarvo_detail_onClose(engine::Ref* sender);

    engine::Sprite* panel = nullptr;  // the full-screen picture

protected:
    friend class PopupLayer;  // make<T>()
    tarvo_detail() = default;
    bool init() override;
    void onPopupTouchEnded(engine::Touch* touch, engine::Event* event) override;
};
