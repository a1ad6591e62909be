#pragma once
#include "frame/SceneLayer.h"
#include "hubs/index_page.h"

// The kitchen hub.
class kitchen_main : public SceneLayer<kitchen_main> {
public:
    static constexpr const char* kName = "kitchen_main";
    using Owner = index_page;
    static constexpr bool kHideKidoz = true;

    static kitchen_main* sharedkitchen_main() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<kitchen_main>;
    kitchen_main() = default;
};
