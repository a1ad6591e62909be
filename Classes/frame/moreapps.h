#pragma once
#include "engine/director/Director.h"
#include "frame/PromoButtonLayer.h"

// An app icon that asks a grown-up a multiplication (popup_apps) before it opens the app's
// store page.
class moreapps : public PromoButtonLayer {
public:
    static moreapps* create();
    ~moreapps() override;
    bool init() override;
    void onExit() override;
    void callbackapp(engine::Ref* sender) override;

    int iconNumber = 0;  // 1..6, the icon shown and the app its gate opens

protected:
    moreapps() = default;
    friend class PromoButtonLayer;
};
