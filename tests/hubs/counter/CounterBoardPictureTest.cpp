// The counter's drawing boards as GL draws them: a stroke reaches the board's own surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../album/HubStage.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/renderer/Renderer.h"
#include "hubs/counter_board.h"
#include "hubs/counter_main.h"

using namespace hubstage;
using engine::Vec2;

namespace {

// Alpha of the surface's picture at board point (x, y), read top row first.
int alphaAt(const engine::Image& img, float x, float y) {
    return img.rgba[(size_t(img.height - 1 - int(y)) * img.width + int(x)) * 4 + 3];
}

bool readSurface(counter_board* b, const std::string& name, engine::Image& out) {
    if (!b->surface->saveToFile(name)) return false;
    const bool ok = out.loadFile(b->surface->getSavedPath());
    std::remove(b->surface->getSavedPath().c_str());
    return ok;
}

}  // namespace

TEST(HubsCounterPicture, AStrokeInksTheBoardsSurfaceAlongItsPathOnly) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    {
        GlStage stage;
        GameHarness& h = stage.h;
        enter<counter_main>(h);
        counter_board* b = counter_main::sharedcounter_main()->board1;
        ASSERT_NE(b, nullptr);
        const Vec2 origin = b->getPosition() - Vec2(77.5f, 97.5f);  // the board's lower left corner
        engine::Image before, after;
        ASSERT_TRUE(readSurface(b, "board_before.png", before));
        ASSERT_EQ(before.width, 155);
        ASSERT_EQ(before.height, 195);
        EXPECT_EQ(alphaAt(before, 40, 100), 0);

        // a stroke across the board at its height 100, from x 20 to x 120
        h.touchDown(0, origin.x + 20, origin.y + 100);
        h.frames(1);
        for (int x = 30; x <= 120; x += 10) {
            h.touchMove(0, origin.x + float(x), origin.y + 100);
            h.frames(1);
        }
        h.touchUp(0, origin.x + 120, origin.y + 100);
        h.frames(1);
        ASSERT_TRUE(readSurface(b, "board_after.png", after));
        for (int x = 30; x <= 110; x += 20) EXPECT_GT(alphaAt(after, float(x), 100), 0) << x;
        // away from the stroke nothing is drawn
        EXPECT_EQ(alphaAt(after, 40, 20), 0);
        EXPECT_EQ(alphaAt(after, 140, 180), 0);
    }
}
