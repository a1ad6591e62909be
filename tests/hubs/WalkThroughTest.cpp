// One child's walk through the whole app, tapping the real buttons at their places: each
// change of scene must pass through the right loader and fade in through the right colour.
// Run under the sanitizers (as CI does), the process must also end without a leak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/node/Scene.h"
#include "engine/platform/Platform.h"
#include "harness/GameHarness.h"

using engine::Color3B;

namespace {

constexpr float W = 1024, H = 768;
constexpr double kFrame = 1.0 / 60;

struct Fade {
    std::string into;  // the layer of the scene faded in
    Color3B colour;
    float duration = 0;
    int frames = 0;  // frames it ran
};

// Steps until `target` is on stage with no change pending, noting every fade on the way.
// True when it got there within `maxSeconds`.
bool arrive(GameHarness& h, const std::string& target, double maxSeconds, std::vector<Fade>& fades) {
    engine::Director* d = engine::Director::getInstance();
    engine::TransitionFade* current = nullptr;
    for (double t = 0; t < maxSeconds; t += kFrame) {
        h.frames(1);
        auto* fade = dynamic_cast<engine::TransitionFade*>(d->getRunningScene());
        if (fade && fade != current) {
            current = fade;
            fades.push_back(
                {engine::Platform::sceneName(fade->getInScene()), fade->getFadeColor(), fade->getDuration(), 0});
        }
        if (fade) fades.back().frames++;
        else current = nullptr;
        if (!fade && !d->getNextScene() && h.sceneName() == target) return true;
    }
    return false;
}

}  // namespace

TEST(HubsWalkThrough, FromTheLogoAroundTheRestaurantAndBack) {
    const Color3B black(0, 0, 0), white(255, 255, 255);
    struct Leg {
        const char* what;
        float x, y;  // the tap that leaves the scene before; x < 0: none, the scene moves on by itself
        const char* loader;
        const char* target;
        Color3B colour;
        double within;  // seconds from the tap (or the arrival before) to the end of the fade
    } legs[] = {
        {"logo to title", -1, 0, "LoadingSceneBlack<intro>", "intro", white, 3.5 + 1.2},
        {"title to menu", -1, 0, "LoadingScene<index_page>", "index_page", black, 5 + 1.2},
        // the door item sits at (W/2 + 205, 320) in a menu at the origin scaled 0.8 about its centre
        {"menu door to counter", W / 2 + 164, 332.8f, "LoadingScene<counter_main>", "counter_main", black,
         2 + 1.2},
        {"counter up to kitchen", W - 150, H - 50, "LoadingScene<kitchen_main>", "kitchen_main", black, 1.2},
        {"kitchen frying pan", 310, H / 2 + 10, "LoadingScene<minigame_1_main>", "minigame_1_main", black, 1.2},
        {"minigame back", 50, H - 50, "LoadingScene<kitchen_main>", "kitchen_main", black, 1.2},
        {"kitchen down to counter", W - 50, H - 50, "LoadingScene<counter_main>", "counter_main", black, 1.2},
        {"counter out to street", W - 50, H - 50, "LoadingScene<building_main>", "building_main", black, 1.2},
        {"street back to menu", 50, H - 50, "LoadingScene<index_page>", "index_page", black, 1.2},
    };

    GameHarness::Options o;
    o.launch = false;
    GameHarness h(o);
    h.launch();
    h.frames(1);
    ASSERT_EQ(h.sceneName(), "logo");
    EXPECT_EQ(h.scenes(), std::vector<std::string>{"logo"});  // the first scene comes without a loader
    std::string left = "logo";
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        // the first visit of the menu rides down for 9 s before its door is in place
        if (h.sceneName() == "index_page") h.step(9.5);
        h.clearRecords();
        if (leg.x >= 0) h.tap(leg.x, leg.y);
        std::vector<Fade> fades;
        ASSERT_TRUE(arrive(h, leg.target, leg.within, fades)) << "stuck in " << h.sceneName();
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{leg.loader, leg.target}));
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_EQ(fades[0].into, leg.target);
        EXPECT_EQ(fades[0].colour.r, leg.colour.r);
        EXPECT_EQ(fades[0].colour.g, leg.colour.g);
        EXPECT_EQ(fades[0].colour.b, leg.colour.b);
        EXPECT_FLOAT_EQ(fades[0].duration, 1.0f);
        EXPECT_NEAR(fades[0].frames, 60, 1);
        // the scene left behind is gone
        EXPECT_TRUE(h.logged(left + "::~" + left + "()")) << left;
        left = leg.target;
    }
}
