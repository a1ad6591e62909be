// Game 1's shopping scene as the child sees it: drawn by GL into an offscreen frame.
#include <gtest/gtest.h>

#include "harness/FramePixels.h"

#include <cstdlib>

#include "Game1Stage.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"
#include "games/game1/game1_play_main.h"

using namespace game1stage;

namespace {

using framepixels::pixel;
using framepixels::same;
using Rgb = framepixels::Rgba;

}  // namespace

TEST(Game1Picture, TheShoppingSceneShowsTheBasketTheFirstShelfAndOnlyTheRightArrow) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image img;
    {
        GlStage stage;
        GameHarness& h = stage.h;
        enter<game1_play_main>(h);
        h.step(0.5);
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(img));
    }
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);
    if (const char* keep = std::getenv("PEMO_KEEP_SHOT")) img.savePNG(keep);

    // The shelf's back wall, where nothing stands.
    const Rgb wall = pixel(img, 320, 520);
    struct Place {
        const char* what;
        float inX1, inY1, inX2, inY2;    // two points inside it
        float outX1, outY1, outX2, outY2;  // two points just beyond two of its edges
    } places[] = {
        // 300 x 200 centred at (350, 20); its left part lies under the sous-chef
        {"basket", 470, 100, 420, 30, 506, 60, 420, 126},
        // 70 x 120 at scale 1.1 centred at (986, 384)
        {"right arrow", 956, 439, 1016, 329, 942, 384, 986, 312},
        // box 20: 150 x 150 centred at (182, 384)
        {"box 20", 122, 324, 242, 444, 100, 384, 182, 302},
        // box 5: 150 x 150 centred at (842, 394)
        {"box 5", 782, 334, 902, 454, 842, 312, 842, 476},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        EXPECT_FALSE(same(pixel(img, p.inX1, p.inY1), wall));
        EXPECT_FALSE(same(pixel(img, p.inX2, p.inY2), wall));
        EXPECT_TRUE(same(pixel(img, p.outX1, p.outY1), wall));
        EXPECT_TRUE(same(pixel(img, p.outX2, p.outY2), wall));
    }
    EXPECT_TRUE(same(pixel(img, 38, 384), wall));  // the left arrow is hidden on page 1
}
