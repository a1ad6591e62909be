#pragma once
#include "engine/node/Sprite.h"
#include "frame/PopupLayer.h"

// The more-apps page: ten app icons and two banners, each a cross-promotion link, over a
// black veil; only its close button removes it.
class shop_detail : public PopupLayer {
public:
    static constexpr const char* kClick = "snd/sfx/pop_small.wav";

    // Holds its own reference (not autoreleased); then show().
    static shop_detail* create();
    ~shop_detail() override;
    void show() override;

    void shop_detail_apps(engine::Ref* sender);  // icon n: crosspromotion(n)
    void shop_big1(engine::Ref* sender);         // crosspromotion(101)
    void shop_big2(engine::Ref* sender);         // crosspromotion(102)
    void shop_detail_shop(engine::Ref* sender);  // openShop(tag)
    void shop_detail_onClose(engine::Ref* sender);

    engine::Sprite* panel = nullptr;  // the background picture

protected:
    friend class PopupLayer;  // make<T>()
    shop_detail() = default;
    bool init() override;
};
