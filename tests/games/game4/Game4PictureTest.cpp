// Game 4 as the child sees it, and the photo as the gallery gets it: drawn by GL offscreen.
#include <gtest/gtest.h>

#include "harness/FramePixels.h"

#include <cstdlib>
#include <string>

#include "Game4Stage.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "harness/GlStage.h"
#include "engine/renderer/Renderer.h"
#include "frame/LocalDate.h"

using namespace game4stage;
using engine::Vec2;

namespace {

using framepixels::pixel;
using framepixels::same;
using Rgba = framepixels::Rgba;

std::string show(Rgba c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// Read straight from the content folder, so the expected pixels do not pass through the scene or
// the renderer. If loading fails, the test is marked as failed but the function still returns its
// image.
engine::Image contentPicture(const std::string& path) {
    engine::Image img;
    EXPECT_TRUE(img.loadFile(GameHarness::defaultContentDir() + "/" + path)) << path;
    return img;
}

// The picture `path`, drawn unscaled with its centre at `centre`, shows at world point p.
void expectPictureAt(const engine::Image& frame, const std::string& path, Vec2 centre, Vec2 p) {
    const engine::Image pic = contentPicture(path);
    // Turns a world point into a point of the picture, counted from its bottom-left corner. For
    // the 1366-wide background centred at 512, world x 900 becomes 900 - 512 + 683 = 1071.
    const Vec2 local = p - centre + Vec2(pic.width / 2.0f, pic.height / 2.0f);
    ASSERT_TRUE(local.x >= 0 && local.y >= 0 && local.x < pic.width && local.y < pic.height) << path;
    // An exact match needs a point where the picture is opaque and uncovered; elsewhere the frame
    // holds a blend with what lies behind or in front.
    const Rgba want = pixel(pic, local.x, local.y), got = pixel(frame, p.x, p.y);
    EXPECT_TRUE(same(got, want)) << path << " at (" << p.x << ", " << p.y << "): got " << show(got) << ", want "
                                 << show(want);
}

std::string printf1(const char* pattern, int v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

}  // namespace

TEST(Game4Picture, TheDecoratingSceneShowsItsPartsAtTheirPlaces) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image img;
    // Declared outside the block because the comparison happens after the stage has been torn
    // down. The start values are random, so they must be read from the scene to know which
    // pictures to expect.
    int point = 0, cream = 0, base = 0, top = 0;
    {
        GlStage stage;
        GameHarness& h = stage.h;
        enter<game4_main>(h);
        h.step(0.5);
        point = deco()->pointIdx;
        cream = deco()->creamIdx;
        base = deco()->baseIdx;
        top = deco()->topIdx;
        ASSERT_TRUE(engine::Renderer::backend()->readPixels(img));
    }
    // At this size one world unit is one pixel, so the sample points below serve directly as pixel
    // positions.
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);

    // The places of the decorating test at a width of 1024: 512 - 10 = 502 and 384 + 10 = 394 for
    // creams up to 9.
    const Vec2 creamAt = cream <= 9 ? Vec2(502, 394) : cream == 10 ? Vec2(512, 404) : Vec2(512, 394);
    const Vec2 topAt = top <= 3 ? Vec2(512, 369) : Vec2(512, 344);
    struct Sample {
        std::string picture;
        Vec2 centre;
        Vec2 at;  // where nothing in front of it covers it
    } samples[] = {
        {"img/game_04/vorlin_game04_bg01.png", Vec2(512, 384), Vec2(900, 150)},
        {printf1("img/game_04/vorlin_game04_point_0%d.png", point), Vec2(512, 489), Vec2(462, 439)},
        {printf1("img/game_04/vorlin_game04_point_0%d.png", point), Vec2(512, 489), Vec2(562, 539)},
        {printf1("img/game_04/vorlin_game04_top_%02d.png", top), topAt, Vec2(380, 300)},
        {printf1("img/game_04/vorlin_game04_top_%02d.png", top), topAt, Vec2(640, 280)},
        {printf1("img/game_04/vorlin_game04_cream_%02d.png", cream), creamAt, Vec2(345, 400)},
        {printf1("img/game_04/vorlin_game04_cream_%02d.png", cream), creamAt, Vec2(680, 420)},
        {printf1("img/game_04/vorlin_game04_base_0%d.png", base), Vec2(512, 264), Vec2(330, 200)},
        {printf1("img/game_04/vorlin_game04_base_0%d.png", base), Vec2(512, 264), Vec2(690, 150)},
        {printf1("img/game_04/txt/top_%d.png", point), Vec2(512, 50), Vec2(340, 30)},
        {"img/game_04/vorlin_game04_bt01_2.png", Vec2(212, 678), Vec2(140, 650)},
        {"img/game_04/vorlin_game04_bt02_1.png", Vec2(412, 678), Vec2(480, 700)},
        {"img/game_04/vorlin_game04_bt03_1.png", Vec2(612, 678), Vec2(540, 650)},
        {"img/game_04/vorlin_game04_bt04_1.png", Vec2(812, 678), Vec2(880, 700)},
        {"img/btn/bt_back.png", Vec2(50, 718), Vec2(20, 690)},
        {"img/btn/vorlin_ui_go.png", Vec2(974, 718), Vec2(1000, 745)},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.picture);
        expectPictureAt(img, s.picture, s.centre, s.at);
    }

    // the arrows, 1.5 times their 80 x 100: covered inside, the background just beyond
    const char* bg = "img/game_04/vorlin_game04_bg01.png";
    // At 1.5 times, an arrow is 120 x 150 and reaches 60 sideways and 75 up and down from its
    // centre. Offsets of 50 and 65 are therefore inside, and 66 and 82 just outside; an unscaled
    // arrow, reaching 40 and 50, would fail the inner points.
    for (float x : {100.0f, 924.0f}) {
        SCOPED_TRACE(x);
        for (Vec2 in : {Vec2(x - 50, 384 - 65), Vec2(x + 50, 384 + 65)}) {
            const engine::Image back = contentPicture(bg);
            const Vec2 local = in + Vec2(171, 0);  // the 1366-wide background, centred
            // Scaling blends neighbouring pixels, so the arrow's own colours are not compared; it
            // is enough that the background does not show here.
            EXPECT_FALSE(same(pixel(img, in.x, in.y), pixel(back, local.x, local.y)));
        }
        expectPictureAt(img, bg, Vec2(512, 384), Vec2(x - 66, 384));
        expectPictureAt(img, bg, Vec2(512, 384), Vec2(x, 384 - 82));
    }
}

TEST(Game4Picture, ThePhotoHoldsTheFrameAndTheCake) {
    if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    engine::Image photo;
    std::string basePicture;
    {
        GameHarness::Options o;
        // The launch is held back until the photo folder has been set up, and is then done by hand
        // below.
        o.launch = false;
        o.date = "2026-03-05T09:07:03";
        GlStage stage(o);
        GameHarness& h = stage.h;
        PhotoFolder folder;
        h.launch();
        // Set after the launch and before the scene is entered, in the place of a choice made
        // while decorating.
        Management::sharedManagement()->cakeBase = 3;
        basePicture = "img/game_04/vorlin_game04_base_03.png";
        enter<game4_complete>(h);
        h.step(3.2);
        // a seed that gives frame 1, the one that neither turns nor shrinks the cake much
        long seed = 1;
        // The tap makes two draws: the first picks the shutter sound, the second the frame, where
        // a remainder of 0 means frame 1. The search makes the same two calls in the same order.
        for (;; ++seed) {
            srand48(seed);
            lrand48();  // the shutter sound
            if (lrand48() % 5 == 0) break;
        }
        time_t t = 0;
        ASSERT_TRUE(LocalDate::parse(o.date.c_str(), t));
        // The file name contains the time down to the second, so the clock is fixed right before
        // the tap, whatever time the scene has already run.
        LocalDate::setFixedTime(t, false);
        srand48(seed);
        tapAt(h, topRight(1024));
        // The name holds the date and time without padding: 09:07:03 ends as 973. The picture is
        // loaded inside the block, while the folder object still exists.
        ASSERT_TRUE(photo.loadFile(folder.file("vorlin_0202635973.png")));
    }
    ASSERT_EQ(photo.width, 700);
    ASSERT_EQ(photo.height, 700);

    // the frame fills the picture: its corners, as the frame picture has them
    const engine::Image frame = contentPicture("img/game_04/vorlin_game04_complete_1.png");
    for (Vec2 p : {Vec2(30, 30), Vec2(670, 30), Vec2(30, 670), Vec2(670, 670), Vec2(100, 600)}) {
        const Rgba got = pixel(photo, p.x, p.y), want = pixel(frame, p.x, p.y);
        EXPECT_TRUE(same(got, want)) << p.x << "," << p.y << ": " << show(got) << " vs " << show(want);
        EXPECT_EQ(got.a, 255);
    }
    // the base at (350, 280) at 0.85: a point near its bottom-left corner shows the base picture
    const engine::Image base = contentPicture(basePicture);
    const Vec2 onBase(16, 16);  // from the base picture's bottom-left, inside its border
    // The offset from the base's centre shrinks with the cake: a point 100 left of the centre
    // lands 85 left of 350, at x 265.
    const Vec2 inPhoto = Vec2(350, 280) + (onBase - Vec2(base.width / 2.0f, base.height / 2.0f)) * 0.85f;
    const Rgba got = pixel(photo, inPhoto.x, inPhoto.y), want = pixel(base, onBase.x, onBase.y);
    EXPECT_TRUE(same(got, want)) << show(got) << " vs " << show(want);
    // Shows that the match above means something: at this point the frame alone would have given
    // another colour.
    EXPECT_FALSE(same(got, pixel(frame, inPhoto.x, inPhoto.y)));
}
