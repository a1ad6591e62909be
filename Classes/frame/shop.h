#pragma once
#include "engine/director/Director.h"
#include "frame/PromoButtonLayer.h"

// The shop button; a tap opens the more-apps page.
class shop : public PromoButtonLayer {
public:
    static shop* create();
    ~shop() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void callbackapp(engine::Ref* sender) override;
    // Opens the detail page.
    void openDetail();

protected:
    shop() = default;
    friend class PromoButtonLayer;
};
