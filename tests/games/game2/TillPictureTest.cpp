// Game 2's till as the child sees it: drawn by GL into an offscreen frame.
#include <gtest/gtest.h>

#include "harness/FramePixels.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Game2Support.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"

using namespace game2test;
using engine::Vec2;

namespace {

using framepixels::pixel;
using framepixels::same;
using Rgb = framepixels::Rgba;

// The pixel at design point p of a 1024 x 768 frame read top row first.
Rgb pixel(const engine::Image& img, const Vec2& p) {
    const uint8_t* px = &img.rgba[(size_t(img.height - 1 - int(p.y)) * img.width + int(p.x)) * 4];
    return {px[0], px[1], px[2]};
}

engine::Image drawFrame() {
    engine::Director::getInstance()->drawScene();
    engine::Image img;
    EXPECT_TRUE(engine::Renderer::backend()->readPixels(img));
    return img;
}

}  // namespace

// Each part is found where it should stand by drawing the frame again without it: points
// inside its place (where nothing in front of it covers it) change, points just beyond its
// edges do not. The points follow the placeholder pack's picture sizes.
TEST(Game2TillPicture, WithTheTrayOpenEveryPartStandsAtItsPlace) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    {
        GlStage stage;
        GameHarness& h = stage.h;
        srand48(7);
        arrive<game2_main>(h);
        ASSERT_NE(till(), nullptr);
        till()->npcOrder[0] = 1;  // a 380 x 540 customer
        waitForTray(h);
        game2_main* g = till();
        const engine::Image shot = drawFrame();
        ASSERT_EQ(shot.width, 1024);
        ASSERT_EQ(shot.height, 768);

        engine::Node* back = nullptr;
        for (engine::Menu* m : findAll<engine::Menu>(g))
            if (m->getPosition() == Vec2(50, 768 - 50)) back = m;
        struct Part {
            const char* what;
            engine::Node* node;
            std::vector<Vec2> inside, beyond;
        };
        std::vector<Part> parts = {
            // till 560 x 400 from its top-left corner (32, 644)
            {"till", g->cashMovie, {{150, 400}, {400, 450}}, {{24, 300}, {400, 652}}},
            // the price tag shows right of the till's card: x 472..632, y 499..579
            {"price tag", g->priceTag, {{612, 540}}, {{640, 540}, {612, 586}}},
            // 220 x 220 at (122, 634) and (902, 674)
            {"price bag", g->priceBag, {{180, 560}}, {{240, 634}, {122, 516}}},
            {"payment bag", g->paymentBag, {{850, 600}}, {{784, 600}, {850, 556}}},
            // 300 x 120 at (752, 224), partly behind the knob
            {"counter board", g->moneyCounter, {{850, 224}, {700, 260}}, {{910, 224}, {850, 156}}},
            // 580 x 360 standing on (282, -5)
            {"tray", g->moneyPop, {{22, 335}, {542, 15}}, {{580, 15}, {22, 362}}},
            // 220 x 260 at (657, 100)
            {"knob", g->knob, {{700, 150}}, {{775, 150}, {700, 238}}},
            // 400 x 300 at (972, 374)
            {"front desk", g->deskFront, {{950, 450}}, {{764, 450}, {950, 532}}},
            // box x 502..882, y 150..690, its movie over it
            {"customer", g->curNpc, {{680, 600}, {700, 400}}, {{692, 698}, {495, 680}}},
            // 100 x 100 at (50, 718), its lower right under the price bag
            {"back button", back, {{50, 756}}, {{108, 756}}},
        };
        // the coins: 90 x 90 each at their place in the tray
        for (engine::MenuItemToggle* c : coins()) {
            const Vec2 at = c->getPosition() + Vec2(282 - 290, -5);
            parts.push_back({"coin", c, {at}, {at + Vec2(0, 50)}});
        }
        for (const Part& p : parts) {
            SCOPED_TRACE(p.what);
            ASSERT_NE(p.node, nullptr);
            p.node->setVisible(false);
            const engine::Image without = drawFrame();
            p.node->setVisible(true);
            for (const Vec2& v : p.inside) EXPECT_FALSE(same(pixel(shot, v), pixel(without, v))) << v.x << "," << v.y;
            for (const Vec2& v : p.beyond) EXPECT_TRUE(same(pixel(shot, v), pixel(without, v))) << v.x << "," << v.y;
        }
    }
}
