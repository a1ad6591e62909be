// Game 3's sorting scene as the child sees it: drawn by GL into an offscreen frame.
#include <gtest/gtest.h>

#include "harness/FramePixels.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game3Stage.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/Menu.h"

using namespace game3stage;

namespace {

using framepixels::same;
using Rgb = framepixels::Rgba;

Rgb at(const engine::Image& img, int x, int y, bool topRowFirst) {
    const int row = topRowFirst ? y : img.height - 1 - y;
    const uint8_t* p = &img.rgba[(size_t(row) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Whether the picture is drawn at scale 1 centred on `centre` of the frame: at points inside
// it where the picture is plain (away from its caption and border), the frame shows the
// picture's own colour. Returns how many points agreed; -1 when the picture cannot be read.
int drawnAt(const engine::Image& frame, const std::string& picture, Vec2 centre) {
    engine::Image pic;
    if (!pic.loadFile(GameHarness::defaultContentDir() + "/" + picture)) return -1;
    const float fx[] = {-0.35f, 0.35f, -0.35f, 0.35f, 0, 0};
    const float fy[] = {-0.35f, -0.35f, 0.35f, 0.35f, -0.4f, 0.4f};
    int agreed = 0;
    for (int i = 0; i < 6; ++i) {
        // the texel under the point, rows counted from the picture's top
        const int tx = int(float(pic.width) * (0.5f + fx[i]));
        const int ty = int(float(pic.height) * (0.5f - fy[i]));
        const Rgb want = at(pic, tx, ty, true);
        bool plain = true;
        for (int dy = -2; dy <= 2 && plain; ++dy)
            for (int dx = -2; dx <= 2 && plain; ++dx) plain = same(at(pic, tx + dx, ty + dy, true), want);
        if (!plain) continue;
        const int sx = int(centre.x - float(pic.width) / 2) + tx;
        const int sy = int(centre.y + float(pic.height) / 2) - 1 - ty;
        if (!same(at(frame, sx, sy, false), want)) return 0;
        ++agreed;
    }
    return agreed;
}

}  // namespace

TEST(Game3SortingPicture, TheFivePiecesAShelfPageAndItsArrowsAreDrawn) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image img;
    std::vector<std::pair<std::string, Vec2>> expected;  // picture, centre on screen
    {
        GlStage stage;
        GameHarness& h = stage.h;
        enter<game3_main>(h);
        game3_main* scene = game3_main::sharedgame3_main();
        ASSERT_NE(scene, nullptr);
        h.tap(1024 - 40, 768 / 2);  // page 2: both arrows show
        h.step(0.6);
        ASSERT_EQ(scene->currentPage, 2);
        for (game3_piece* p : findAll<game3_piece>(scene)) {
            char path[64];
            std::snprintf(path, sizeof path, "img/game_01/vorlin_game01_food_%02d.png", p->foodId);
            expected.emplace_back(path, onScreen(p));
        }
        ASSERT_EQ(expected.size(), 5u);
        // the boxes of page 2 above the waiter and the front picture
        for (int food : {8, 22, 23, 7}) {
            char path[64];
            std::snprintf(path, sizeof path, "img/game_01/vorlin_game01_box_%02d.png", food);
            game3_item* box = nullptr;
            for (game3_item* b : findAll<game3_item>(scene))
                if (b->foodId == food) box = b;
            ASSERT_NE(box, nullptr);
            expected.emplace_back(path, onScreen(box));
        }
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(img));
    }
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);

    for (const auto& [picture, centre] : expected) {
        SCOPED_TRACE(picture);
        EXPECT_GE(drawnAt(img, picture, centre), 2);
    }

    // the arrows: their colour inside, the background's just beyond them
    for (const char* arrow : {"img/btn/game03_obj_key1.png", "img/btn/game03_obj_key2.png"}) {
        SCOPED_TRACE(arrow);
        engine::Image pic;
        ASSERT_TRUE(pic.loadFile(GameHarness::defaultContentDir() + "/" + arrow));
        const float cx = std::string(arrow).find("key1") != std::string::npos ? 40 : 1024 - 40;
        const Rgb inside = at(pic, 3 * pic.width / 4, pic.height / 8, true);
        // 84 x 144 on screen: a point at (+21, +54) from its centre is a quarter in from its
        // right edge and an eighth down from its top, where the picture is plain
        EXPECT_TRUE(same(at(img, int(cx + 0.25f * 84 - 0.5f), int(384 + 0.375f * 144), false), inside))
            << "inside";
        EXPECT_FALSE(same(at(img, int(cx), int(384 + 144 / 2 + 4), false), inside)) << "above";
    }
}
