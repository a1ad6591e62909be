#pragma once
#include "engine/director/Director.h"
#include "frame/PromoButtonLayer.h"

// The promotion icon: a random app icon that rises into the lower right corner; a tap opens
// the more-apps page (through openDetail(), which a grown-ups' gate may call instead).
class shop_icn : public PromoButtonLayer {
public:
    static shop_icn* create();
    ~shop_icn() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void callbackapp(engine::Ref* sender) override;
    // Opens the detail page.
    void openDetail();

    int iconNumber = 0;  // 1..10, the icon shown

protected:
    shop_icn() = default;
    friend class PromoButtonLayer;
};
