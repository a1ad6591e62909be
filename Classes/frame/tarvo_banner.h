#pragma once
#include "engine/director/Director.h"
#include "frame/PromoButtonLayer.h"

// The banner of the maker's other product; a tap opens its full-screen page.
class tarvo_banner : public PromoButtonLayer {
public:
    static tarvo_banner* create();
    ~tarvo_banner() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void callbackapp(engine::Ref* sender) override;
    // Opens the detail page.
    void openDetail();

protected:
    tarvo_banner() = default;
    friend class PromoButtonLayer;
};
