#pragma once
#include "frame/SceneLayer.h"
#include "hubs/index_page.h"

// The counter hub.
class counter_main : public SceneLayer<counter_main> {
public:
    static constexpr const char* kName = "counter_main";
    using Owner = index_page;
    static constexpr bool kHideKidoz = true;

    static counter_main* sharedcounter_main() { return liveInstance(); }

protected:
    void createBG() override;

private:
    friend class SceneLayer<counter_main>;
    counter_main() = default;
};
