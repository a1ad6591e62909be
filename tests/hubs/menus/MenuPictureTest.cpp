// The main menu as the child sees it: drawn by GL into an offscreen frame.
#include <gtest/gtest.h>

#include "harness/FramePixels.h"

#include <cstdlib>

#include "MenuTestSupport.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"

using namespace menus;

namespace {

using framepixels::pixel;
using framepixels::same;
using Rgb = framepixels::Rgba;

}  // namespace

TEST(HubsMenuPicture, AfterTheRideTheWaiterDoorAndButtonsStandAtTheirPlaces) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image img;
    {
        GlStage stage;
        GameHarness& h = stage.h;
        const double t0 = buildMenu(h, true);
        ASSERT_GE(t0, 0);
        stepTo(h, t0 + 9.5);
        ASSERT_EQ(index_page::sharedindex_page()->getPosition(), engine::Vec2(0, 0));
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(img));
    }
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);

    // Each card covers its place (points near two opposite corners inside it are not the
    // front's colour) and stops there (points just beyond two of its edges are).
    const Rgb front = pixel(img, 64, 384);
    struct Place {
        const char* what;
        float x, y, w, h;  // centre and the size it shows
        float outX, outY;  // beyond its left or right edge, and beyond its bottom edge
    } places[] = {
        {"waiter", 1024 / 2 - 230, 368, 200, 200, 1024 / 2 - 230 - 110, 368 - 110},
        // the door's menu is scaled 0.8 about its centre and its item pulses between 0.8 and 0.9
        {"door", 1024 / 2 + 164, 332.8f, 96, 96, 1024 / 2 + 164 - 64, 332.8f - 64},
        {"grown-ups' button", 1024 / 2 - 250, 768 - 128, 220, 100, 1024 / 2 - 250 - 120, 768 - 128 - 60},
        {"apps button", 1024 / 2 + 250, 768 - 130, 220, 100, 1024 / 2 + 250 - 120, 768 - 130 - 60},
        // the video button bobs up to 40 above its place: sampled where it always is
        {"video button", 1024 - 100, 768 - 110 + 20, 96, 56, 1024 - 100 + 58, 768 - 110 - 58},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        EXPECT_FALSE(same(pixel(img, p.x - 0.4f * p.w, p.y - 0.4f * p.h), front));
        EXPECT_FALSE(same(pixel(img, p.x + 0.4f * p.w, p.y + 0.4f * p.h), front));
        EXPECT_TRUE(same(pixel(img, p.outX, p.y), front));
        EXPECT_TRUE(same(pixel(img, p.x, p.outY), front));
    }
}
