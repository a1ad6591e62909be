// Minigames 5 and 6 as the child sees them: drawn by GL into an offscreen frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/director/Director.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"
#include "frame/LoadingScene.h"
#include "harness/FramePixels.h"
#include "harness/GameHarness.h"
#include "minigames/minigame5/minigame_5_actors.h"
#include "minigames/minigame5/minigame_5_main.h"
#include "minigames/minigame6/minigame_6_actors.h"
#include "minigames/minigame6/minigame_6_main.h"

using engine::Vec2;

namespace {

using framepixels::Rgba;
using framepixels::same;

Rgba pixel(const engine::Image& img, Vec2 p) { return framepixels::pixel(img, p.x, p.y); }

// Builds the scene by its loader, plays `seconds`, runs `look` on the live scene (it names the
// points to sample) and reads the frame back; the picture is also written to `png`.
engine::Image draw(engine::Scene* (*load)(), const char* name, double seconds, const std::function<void()>& look,
                   const std::string& png) {
    engine::Image img;
    {
        GlStage stage;
        GameHarness& h = stage.h;
        engine::Director::getInstance()->replaceScene(load());
        EXPECT_TRUE(h.runUntilScene(name, 3));
        h.step(seconds);
        look();
        EXPECT_TRUE(engine::Renderer::backend()->readPixels(img));
        img.savePNG(png);
    }
    return img;
}

}  // namespace

TEST(CatchAndFitPicture, TheBoyStandsOnTheFloorUnderAFallingPot) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    Vec2 boyMovie, pot;
    const engine::Image img = draw(
        &LoadingScene<minigame_5_main>::scene, "minigame_5_main", 3.5,
        [&] {
            minigame_5_main* g = minigame_5_main::sharedminigame_5_main();
            // the movie's card: box-local (0..230, 20..320), the box at scale 0.9 about its centre
            boyMovie = g->boy->getPosition() + Vec2(0, (170 - 150) * 0.9f);
            for (engine::Node* c : g->getChildren())
                if (dynamic_cast<minigame_5_pot*>(c)) pot = c->getPosition();
        },
        "minigame5.png");
    ASSERT_EQ(img.width, 1024);
    const Rgba bg = pixel(img, Vec2(1024 - 30, 768 - 30));
    EXPECT_FALSE(same(pixel(img, boyMovie), bg));
    EXPECT_FALSE(same(pixel(img, boyMovie + Vec2(-90, 120)), bg));
    EXPECT_TRUE(same(pixel(img, boyMovie + Vec2(-130, 0)), bg));  // just left of his card
    ASSERT_GT(pot.y, 400);
    EXPECT_FALSE(same(pixel(img, pot), bg));
    EXPECT_TRUE(same(pixel(img, pot + Vec2(0, 70)), bg));  // above the pot
}

TEST(CatchAndFitPicture, SilhouettesShowFaintlyAboveTheFallenShapes) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    Vec2 slot, gap, shape;
    const engine::Image img = draw(
        &LoadingScene<minigame_6_main>::scene, "minigame_6_main", 3,
        [&] {
            minigame_6_main* g = minigame_6_main::sharedminigame_6_main();
            slot = g->slots[0]->getPosition();
            gap = Vec2((g->slots[2]->getPositionX() + g->slots[3]->getPositionX()) / 2, slot.y + 150);
            for (engine::Node* c : g->getChildren())
                if (dynamic_cast<minigame_6_obj*>(c)) shape = c->getPosition();
        },
        "minigame6.png");
    ASSERT_EQ(img.width, 1024);
    const Rgba bg = pixel(img, Vec2(1024 - 30, 768 - 30));
    const Rgba faint = pixel(img, slot + Vec2(0, 150));
    EXPECT_FALSE(same(faint, bg));
    EXPECT_TRUE(same(pixel(img, gap), bg));
    EXPECT_FALSE(same(pixel(img, shape), bg));
    EXPECT_FALSE(same(pixel(img, shape), faint));  // a shape is drawn in full
}
