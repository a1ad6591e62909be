// Whole scenes drawn headless on GL, frame by frame through the director, read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/content/ContentManifest.h"
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/image/Image.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/EglHeadless.h"
#include "engine/platform/Gles2Headless.h"
#include "engine/renderer/Renderer.h"
#include "engine/text/FreeTypeRasterizer.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/AtlasPages.h"
#include "engine/texture/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"

using namespace engine;
using content::ContentManifest;

namespace {

std::string show(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The tolerance is inclusive and leaves room for rounding in blending: with the default 3, a
// wanted 128 accepts 125 to 131. Alpha is not compared.
bool near(const Color4B& c, int r, int g, int b, int tol = 3) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

// A picture of w x h pixels, each from the function (x, y from the top-left).
template <typename F>
Image picture(int w, int h, F colourAt) {
    Image img;
    img.width = w;
    img.height = h;
    // Widening w first makes the whole product size_t, so it isn't computed in int. Rows follow
    // each other without padding, four bytes a pixel.
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = colourAt(x, y);
            // The byte offset counts whole rows, then columns: in a picture 16 wide, pixel (8, 1)
            // starts at (1 * 16 + 8) * 4 = 96.
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return img;
}

Image solid(int w, int h, Color4B c) {
    return picture(w, h, [c](int, int) { return c; });
}

}  // namespace

// A macro rather than a function, so a failure reports the line of the check itself. It calls
// at(), so it works only inside the fixture's tests, after frame() has filled the shot. The
// do/while makes it one statement, and x and y are evaluated again for the message.
#define EXPECT_PIXEL(x, y, R, G, B)                                                                     \
    do {                                                                                                \
        const Color4B c_ = at(x, y);                                                                    \
        EXPECT_TRUE(near(c_, R, G, B)) << "at (" << (x) << "," << (y) << ") got " << show(c_) << ", want (" \
                                       << (R) << "," << (G) << "," << (B) << ")";                       \
    } while (0)

// A 320 x 240 frame showing design space 1:1 (origin bottom-left), cleared to opaque black.
class SceneDraw : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 240;

    // Skips before touching any global state when there is no context. GoogleTest still runs
    // TearDown after a skip or a failed ASSERT here, so TearDown has to cope with a half-finished
    // set-up.
    void SetUp() override {
        if (!EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
        Director::reset();
        auto backend = makeHeadlessGlBackend(kW, kH);
        ASSERT_TRUE(backend);
        // The raw pointer is taken before the move empties `backend`. It is for reading pixels
        // only and must not be used once TearDown has replaced the backend.
        gl = backend.get();
        Renderer::setBackend(std::move(backend));
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::create("scene test"));
        d->getOpenGLView()->setFrameSize(kW, kH);
        // The design size equals the frame size, so one design point is one pixel and the tests
        // can compare coordinates without any scale.
        d->getOpenGLView()->setDesignResolutionSize(kW, kH, ResolutionPolicy::FIXED_HEIGHT);
        // A rasterizer that is already installed is kept. ownFonts remembers whether this fixture
        // put one in, so TearDown removes only its own.
        if (!FontRasterizer::instance()) {
            FontRasterizer::setInstance(std::make_unique<FreeTypeRasterizer>());
            ownFonts = true;
        }
        scene = Scene::create();
        d->runWithScene(scene);
        // mkdtemp writes the unique name over the six X characters, so this must be a writable
        // array and not a pointer to a literal. dir is set only after it succeeds.
        char tmpl[] = "/tmp/pemo_scene_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The sink of the missing-picture test refers to a vector local to that test, which no
        // longer exists here, so it is dropped before any later step can log.
        setLogSink(nullptr);
        engine::TextureCache::getInstance()->setSizeHint(nullptr);
        ParticleSystemQuad::clearSeed();
        Director::reset();
        TextureCache::getInstance()->removeUnusedTextures();
        AutoreleasePool::getInstance()->clear();
        // A destroyed texture is reported to the installed backend, so the GL one stays in place
        // until the scene, the unused textures and the pooled objects have been dealt with.
        Renderer::setBackend(nullptr);
        if (ownFonts) FontRasterizer::setInstance(nullptr);
        // dir is still empty when SetUp skipped or stopped before the folder was made.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Steps n frames of 1/60 s and reads the last one back.
    void frame(int n = 1) {
        // The step is fixed rather than taken from a clock, so movement and particle counts don't
        // depend on how fast the machine runs.
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(1.0f / 60);
        // An ASSERT in a helper leaves only the helper: the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(gl->readPixels(shot));
        ASSERT_EQ(shot.width, kW);
        ASSERT_EQ(shot.height, kH);
    }
    // Pixel at design point (x, y) of the last frame.
    Color4B at(int x, int y) const {
        // The shot has its top row first while design y grows upwards, so the row is flipped: y =
        // 0 reads row 239 and y = 239 reads row 0. Nothing checks the range; x must be within
        // 0..319 and y within 0..239.
        const uint8_t* p = &shot.rgba[(size_t(kH - 1 - y) * kW + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels in [x0, x1) x [y0, y1) lighter than black by more than `min` in some channel.
    int inked(int x0, int y0, int x1, int y1, int min = 40) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color4B c = at(x, y);
                // The comparison gives 0 or 1, so a pixel counts once however many channels pass.
                // It is strict: with min 40, a channel of exactly 40 is not ink.
                n += c.r > min || c.g > min || c.b > min;
            }
        return n;
    }
    std::string savePicture(const std::string& name, const Image& img) {
        const std::string path = dir + "/" + name;
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // The path comes back even when saving failed, and a repeated name within one test names
        // the same file.
        EXPECT_TRUE(img.savePNG(path));
        return path;
    }

    // Borrowed, not owned: the renderer is handed the backend itself in SetUp.
    RenderBackend* gl = nullptr;
    Scene* scene = nullptr;
    // Overwritten by each frame() call, so at() and inked() describe only the latest one.
    Image shot;
    std::string dir;
    bool ownFonts = false;
};

TEST_F(SceneDraw, SpriteFromAFileSitsAtItsPositionWithItsOpacityAndColour) {
    // 16 x 16 picture: red, green / blue, white quadrants (top row first)
    const std::string file = savePicture("quadrants.png", picture(16, 16, [](int x, int y) {
        if (y < 8) return x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        return x < 8 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255);
    }));
    Sprite* full = Sprite::create(file);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(16, 16));
    full->setScale(2);
    full->setPosition(60, 100);  // anchor in the middle: covers (44..76, 84..116)
    scene->addChild(full);
    Sprite* faded = Sprite::create(file);
    faded->setScale(2);
    faded->setPosition(200, 100);
    faded->setOpacity(128);
    faded->setColor(Color3B(255, 128, 0));
    scene->addChild(faded);
    frame();

    // Picture rows run down and design y runs up, so the picture's first rows fill y 100..116 on
    // screen: red and green are expected above, blue and white below.
    EXPECT_PIXEL(50, 110, 255, 0, 0);
    EXPECT_PIXEL(70, 110, 0, 255, 0);
    EXPECT_PIXEL(50, 90, 0, 0, 255);
    EXPECT_PIXEL(70, 90, 255, 255, 255);
    EXPECT_PIXEL(45, 85, 0, 0, 255);   // just inside the corners
    EXPECT_PIXEL(75, 115, 0, 255, 0);
    EXPECT_PIXEL(42, 100, 0, 0, 0);    // just outside
    EXPECT_PIXEL(78, 100, 0, 0, 0);
    EXPECT_PIXEL(60, 82, 0, 0, 0);
    EXPECT_PIXEL(60, 118, 0, 0, 0);
    // half opacity over black, tinted orange: the colour times the tint, halved
    EXPECT_PIXEL(190, 110, 128, 0, 0);
    // The green quadrant times the tint's 128/255 gives 128, and the opacity of 128/255 brings
    // that to 64. The tint has no blue, which is why the white quadrant below ends as (128, 64,
    // 0).
    EXPECT_PIXEL(210, 110, 0, 64, 0);
    EXPECT_PIXEL(210, 90, 128, 64, 0);
}

TEST_F(SceneDraw, SheetFramesStoredRotatedShowUpright) {
    // A 4 x 2 picture (red, green / blue, white halves, top row first), stored in its sheet
    // turned 90 degrees clockwise: a region 2 wide and 4 high.
    const Color4B R(255, 0, 0, 255), G(0, 255, 0, 255), B(0, 0, 255, 255), W(255, 255, 255, 255);
    auto original = [&](int x, int y) { return y == 0 ? (x < 2 ? R : G) : (x < 2 ? B : W); };
    // Turning clockwise brings the left column, read from the bottom up, to the top row. Sheet
    // pixel (0, 0) takes original(0, 1), blue, and (1, 0) takes original(0, 0), red; the last row
    // holds white and green.
    Image sheet = picture(2, 4, [&](int x, int y) { return original(y, 1 - x); });
    Texture2D* tex = Texture2D::createWithImage(sheet, "rotated-sheet");
    // The rect gives the upright size, 4 x 2, though the region takes 2 x 4 in the sheet; `true`
    // marks it as turned. Without the flag the rect would reach past the sheet's width of 2.
    SpriteFrame* f = SpriteFrame::create(tex, Rect(0, 0, 4, 2), true, Vec2(), Size(4, 2));
    // Gives up the reference that came from creating the texture. The sprites below still draw
    // from it, so the frame has to keep it alive.
    tex->release();

    Sprite* upright = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(upright->getContentSize(), Size(4, 2));
    upright->setScale(10);
    upright->setPosition(80, 120);  // covers (60..100, 110..130)
    scene->addChild(upright);
    Sprite* mirrored = Sprite::createWithSpriteFrame(f);
    mirrored->setScale(10);
    mirrored->setPosition(240, 120);
    mirrored->setFlippedX(true);
    scene->addChild(mirrored);
    frame();

    // At scale 10 the picture's pixels have their centres at x 65, 75, 85, 95 and y 115, 125. The
    // samples lie by the outer centres, away from where neighbouring colours could blend.
    EXPECT_PIXEL(65, 125, 255, 0, 0);
    EXPECT_PIXEL(95, 125, 0, 255, 0);
    EXPECT_PIXEL(65, 114, 0, 0, 255);
    EXPECT_PIXEL(95, 114, 255, 255, 255);
    // The mirrored sprite covers (220..260, 110..130). Only left and right change places, so green
    // is now above white on the left.
    EXPECT_PIXEL(225, 125, 0, 255, 0);
    EXPECT_PIXEL(255, 125, 255, 0, 0);
    EXPECT_PIXEL(225, 114, 255, 255, 255);
    EXPECT_PIXEL(255, 114, 0, 0, 255);
}

TEST_F(SceneDraw, ColourLayersBlendAndScrollViewsClipToTheirWindow) {
    LayerColor* back = LayerColor::create(Color4B(0, 0, 255, 255), kW, kH);
    scene->addChild(back);
    LayerColor* veil = LayerColor::create(Color4B(255, 255, 255, 128), 100, kH);  // the left 100 points
    scene->addChild(veil);

    struct Case {
        bool clipping;
        float x;
    };
    // The two views can't hide each other: the clipped one ends at x = 180 and the content of the
    // other starts at 240 - 50 = 190.
    for (const Case& c : {Case{true, 120}, Case{false, 240}}) {
        ScrollView* view = ScrollView::create(Size(60, 40));
        view->setClippingToBounds(c.clipping);
        view->setPosition(c.x, 100);  // window (x..x+60, 100..140)
        LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 200, 200);
        view->addChild(content);
        // The negative offset makes the content stick out of the window on all four sides, so
        // every edge of the clipping can be tested.
        view->setContentOffset(Vec2(-50, -50));  // content spans (x-50..x+150, 50..250)
        scene->addChild(view);
    }
    frame();

    // White at 128/255 adds 128 to each channel and leaves 127/255 of the blue below: red and
    // green become 128, blue 128 + 127 = 255.
    EXPECT_PIXEL(50, 20, 128, 128, 255);  // half white over blue
    EXPECT_PIXEL(150, 20, 0, 0, 255);
    // clipped: red only inside the window
    EXPECT_PIXEL(121, 101, 255, 0, 0);
    EXPECT_PIXEL(178, 138, 255, 0, 0);
    EXPECT_PIXEL(118, 120, 0, 0, 255);
    EXPECT_PIXEL(182, 120, 0, 0, 255);
    EXPECT_PIXEL(150, 98, 0, 0, 255);
    EXPECT_PIXEL(150, 142, 0, 0, 255);
    // not clipped: the whole content shows
    EXPECT_PIXEL(195, 60, 255, 0, 0);
    EXPECT_PIXEL(300, 200, 255, 0, 0);
    // x = 185 lies in the gap between the clipped window and the unclipped content. The first
    // view's content spans x 70..270, so without clipping this point would be red.
    EXPECT_PIXEL(185, 60, 0, 0, 255);
}

TEST_F(SceneDraw, AdditiveSpriteAddsItsColourToWhatIsBelow) {
    scene->addChild(LayerColor::create(Color4B(100, 0, 0, 255), kW, kH));
    const std::string file = savePicture("teal.png", solid(8, 8, Color4B(0, 100, 200, 255)));
    Sprite* normal = Sprite::create(file);
    normal->setScale(4);
    normal->setPosition(100, 120);
    scene->addChild(normal);
    // The same file as the normal sprite, so the blend function is the only thing that can
    // separate the two in drawing.
    Sprite* additive = Sprite::create(file);
    additive->setScale(4);
    additive->setPosition(220, 120);
    additive->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(additive);
    frame();

    EXPECT_PIXEL(100, 120, 0, 100, 200);
    // Channel by channel: 100 + 0, 0 + 100 and 0 + 200. The normal sprite is opaque and replaces
    // the red instead, hence 0 in its first channel.
    EXPECT_PIXEL(220, 120, 100, 100, 200);
    EXPECT_PIXEL(160, 120, 100, 0, 0);
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 3);  // layer, sprite, the other blend
}

TEST_F(SceneDraw, LabelsInkRealGlyphsInTheirColour) {
    struct Case {
        const char* text;
        const char* first;  // two different characters of it
        const char* second;
    };
    const Case cases[] = {
        {"Really quit?", "R", "q"},
        {"정말 종료 하시겠습니까?", "정", "말"},
        {"要结束游戏程序吗?", "要", "结"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the labels of the previous text, whose ink would otherwise be counted in this
        // round.
        scene->removeAllChildren();
        Label* label = Label::createWithSystemFont(c.text, "Arial", 24);
        label->setTextColor(Color4B(255, 200, 0, 255));
        label->setPosition(160, 180);
        scene->addChild(label);
        // the two characters on their own, side by side in boxes of the same size
        Label* one = Label::createWithSystemFont(c.first, "Arial", 40, Size(50, 50), TextHAlign::CENTER,
                                                 TextVAlign::CENTER);
        Label* two = Label::createWithSystemFont(c.second, "Arial", 40, Size(50, 50), TextHAlign::CENTER,
                                                 TextVAlign::CENTER);
        one->setPosition(100, 60);  // (75..125, 35..85)
        two->setPosition(220, 60);  // (195..245, 35..85)
        scene->addChild(one);
        scene->addChild(two);
        frame();

        const Size s = label->getContentSize();
        // The width limits also keep the scan inside the shot: below 300, the label centred on 160
        // stays within x 10..310.
        ASSERT_GT(s.width, 100);
        ASSERT_LT(s.width, 300);
        const int x0 = int(160 - s.width / 2), x1 = int(160 + s.width / 2);
        const int y0 = int(180 - s.height / 2), y1 = int(180 + s.height / 2);
        const int ink = inked(x0, y0, x1, y1);
        const double share = double(ink) / (double(x1 - x0) * (y1 - y0));
        // Too little ink means that the text is nearly blank, too much that solid blocks were
        // drawn in place of strokes.
        EXPECT_GT(share, 0.08) << ink << " inked pixels";
        EXPECT_LT(share, 0.6) << ink << " inked pixels";
        // Starts two rows above the label's box to allow for rounding at its edge. The two single
        // characters lie far below, so any ink here would come from the label.
        EXPECT_EQ(inked(0, y1 + 2, kW, kH), 0) << "ink above the label";
        // the fullest ink takes the label's colour
        Color4B best(0, 0, 0, 255);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y).r > best.r) best = at(x, y);
        EXPECT_TRUE(near(best, 255, 200, 0, 6)) << show(best);

        // different glyphs, not one "missing glyph" box twice
        int differ = 0, inkOne = 0, inkTwo = 0;
        for (int y = 35; y < 85; ++y)
            for (int x = 0; x < 50; ++x) {
                // 75 and 195 are the left edges of the two boxes. Size and alignment are equal, so
                // the same x and y mean the same place in both, and one glyph drawn twice would
                // match pixel for pixel.
                const bool a = at(75 + x, y).r > 128, b = at(195 + x, y).r > 128;
                inkOne += a;
                inkTwo += b;
                differ += a != b;
            }
        // Needed beside the comparison below: if one box were blank, all the ink of the other
        // would count as difference and that check would pass.
        EXPECT_GT(inkOne, 60);
        EXPECT_GT(inkTwo, 60);
        // Equal shapes give 0 and shapes with no pixel in common give the sum of both. With 400
        // inked pixels each, more than 200 have to differ.
        EXPECT_GT(differ, (inkOne + inkTwo) / 4) << c.first << " and " << c.second << " look alike";
    }
}

TEST_F(SceneDraw, ParticleSystemEmitsAJetOfParticles) {
    const std::string tex = savePicture("dot.png", solid(8, 8, Color4B(255, 255, 255, 255)));
    const std::string plist = dir + "/jet.plist";
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before create() reads it.
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                            "<key>maxParticles</key><integer>200</integer>\n"
                            "<key>duration</key><real>-1</real>\n"
                            "<key>emitterType</key><integer>0</integer>\n"
                            "<key>angle</key><real>0</real>\n"
                            "<key>speed</key><real>60</real>\n"
                            "<key>emissionRate</key><real>30</real>\n"
                            "<key>particleLifespan</key><real>10</real>\n"
                            "<key>startParticleSize</key><real>12</real>\n"
                            "<key>finishParticleSize</key><real>12</real>\n"
                            "<key>startColorRed</key><real>1</real>\n"
                            "<key>startColorGreen</key><real>0.5</real>\n"
                            "<key>startColorBlue</key><real>0</real>\n"
                            "<key>startColorAlpha</key><real>1</real>\n"
                            "<key>finishColorRed</key><real>1</real>\n"
                            "<key>finishColorGreen</key><real>0.5</real>\n"
                            "<key>finishColorBlue</key><real>0</real>\n"
                            "<key>finishColorAlpha</key><real>1</real>\n"
                            "<key>blendFuncSource</key><integer>770</integer>\n"
                            "<key>blendFuncDestination</key><integer>771</integer>\n"
                            "<key>textureFileName</key><string>" + tex + "</string>\n"
                            "</dict></plist>\n";
    // Set before the system exists, so that its random draws repeat from run to run. TearDown
    // clears it, as it would otherwise stay in force for later tests.
    ParticleSystemQuad::setSeed(7);
    ParticleSystemQuad* jet = ParticleSystemQuad::create(plist);
    ASSERT_EQ(jet->getTotalParticles(), 200);
    jet->setPosition(60, 120);
    scene->addChild(jet);
    // Six frames are 0.1 s, which at 30 particles a second is about 3, against about 30 after the
    // full second. With a lifespan of 10 s none has died by then.
    frame(6);
    const int early = jet->getParticleCount();
    frame(54);  // one second in all
    EXPECT_GT(jet->getParticleCount(), early);
    EXPECT_NEAR(jet->getParticleCount(), 30, 3);

    // a jet to the right: the newest particle still at the emitter, the oldest a second's flight away
    EXPECT_PIXEL(62, 120, 255, 128, 0);
    EXPECT_PIXEL(90, 120, 255, 128, 0);
    EXPECT_PIXEL(115, 120, 255, 128, 0);
    EXPECT_PIXEL(50, 120, 0, 0, 0);
    EXPECT_PIXEL(135, 120, 0, 0, 0);
    EXPECT_PIXEL(90, 135, 0, 0, 0);
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 1);
}

TEST_F(SceneDraw, TwoThousandSpritesOnOneTextureAreOneDrawCall) {
    const std::string white = savePicture("white.png", solid(4, 4, Color4B(255, 255, 255, 255)));
    const std::string green = savePicture("green.png", solid(4, 4, Color4B(0, 255, 0, 255)));
    // A fixed seed gives the same layout on each run, so the ink count below is repeatable.
    std::mt19937 rng(5);
    // Centres stay at least 10 from the frame's edge, so a sprite 4 wide never comes closer than
    // 8. That keeps the corner free for the known sprite and the black point at (1, 1).
    std::uniform_real_distribution<float> x(10, kW - 10), y(10, kH - 10);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = Sprite::create(white);
        s->setPosition(x(rng), y(rng));
        scene->addChild(s);
        sprites.push_back(s);
    }
    sprites[0]->setPosition(5, 5);  // a known one: covers (3..7, 3..7)
    frame();
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 1);
    EXPECT_EQ(Renderer::getInstance()->quadsLastFrame(), 2000);
    EXPECT_PIXEL(5, 5, 255, 255, 255);
    EXPECT_PIXEL(1, 1, 0, 0, 0);
    // Without overlap the sprites would ink 2000 * 16 = 32000 of the 76800 pixels. A quarter,
    // 19200, leaves room for those that cover one another.
    EXPECT_GT(inked(0, 0, kW, kH), kW * kH / 4);

    // neighbours on different small pictures share a page: still one run, in order
    for (size_t i = 1; i < sprites.size(); i += 2) sprites[i]->setTexture(green);
    frame();
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 1);
    // Only odd indices changed picture, so sprite 0 is still white; green here would mean that it
    // was drawn with its neighbour's picture.
    EXPECT_PIXEL(5, 5, 255, 255, 255);
    // a picture too big for the pages has a texture of its own: it breaks the run every time
    const std::string wide = savePicture("wide.png", solid(AtlasPages::kMaxPackedSide + 1, 4, Color4B(0, 255, 0, 255)));
    // Even sprites stay white on the page, so the texture changes at each step through the list:
    // 2000 runs of one quad.
    for (size_t i = 1; i < sprites.size(); i += 2) sprites[i]->setTexture(wide);
    frame();
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 2000);
}

TEST_F(SceneDraw, MissingPictureIsLoggedOnceAndDrawnAsItsCard) {
    auto manifest = std::make_shared<ContentManifest>();
    ASSERT_TRUE(manifest->parse("picture img/scene_test/missing_card.png 120 60\n"));
    // Set before the sprites are created, since the card gets its size at that point and there is
    // no file to take it from.
    engine::TextureCache::getInstance()->setSizeHint(ContentManifest::sizeLookup(manifest));
    // Forgets names logged earlier in this process; otherwise the single expected entry could
    // already have been used up.
    resetMissingLog();
    std::vector<std::string> logged;
    setLogSink([&](const std::string& l) { logged.push_back(l); });
    Sprite* card = Sprite::create("img/scene_test/missing_card.png");
    Sprite* again = Sprite::create("img/scene_test/missing_card.png");
    ASSERT_TRUE(card && again);
    // Two sprites asked for the same missing file, yet the list must hold exactly one line.
    EXPECT_EQ(logged, std::vector<std::string>{"missing content: img/scene_test/missing_card.png"});
    EXPECT_EQ(card->getContentSize(), Size(120, 60));
    card->setPosition(160, 120);  // covers (100..220, 90..150)
    scene->addChild(card);
    frame();

    // on screen exactly as the card picture: its border, its face and the file name written on it
    const Image& pic = card->getTexture()->image();
    int wrong = 0;
    std::vector<unsigned> colours;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint8_t* p = &pic.rgba[(size_t(y) * 120 + x) * 4];
            // The card's top row is drawn at y = 149, just under its upper edge at 150, so picture
            // row y is found at 149 - y. Scale 1 and whole-number edges let pixels be compared one
            // to one.
            const Color4B c = at(100 + x, 149 - y);
            wrong += !near(c, p[0], p[1], p[2], 4);
            // Reduces each channel to 8 steps and packs them into 9 bits, so slight shades count
            // as one colour: (200, 100, 40) gives 6, 3, 1, that is 384 + 24 + 1 = 409.
            const unsigned key = unsigned(c.r / 32) << 6 | unsigned(c.g / 32) << 3 | unsigned(c.b / 32);
            if (std::find(colours.begin(), colours.end(), key) == colours.end()) colours.push_back(key);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(colours.size(), 3u) << "face, border and ink";
    // Four pixels in from the lower left corner is past the border, whereas (100, 90) below is the
    // corner pixel itself.
    const Color4B face = at(104, 94);
    EXPECT_GT(face.r + face.g + face.b, 450) << show(face);  // a light card, visible on black
    const Color4B edge = at(100, 90);
    EXPECT_LT(edge.r + edge.g + edge.b, face.r + face.g + face.b - 60) << show(edge);
    EXPECT_GT(inked(100, 90, 220, 150), 120 * 60 - 10);
    EXPECT_EQ(inked(0, 0, 98, kH), 0);
}

TEST_F(SceneDraw, CharMapLabelTakesItsDigitsFromTheAtlas) {
    // ten glyphs of 8 x 12 in two rows of five, "0" first; each digit its own colour
    auto digitColour = [](int d) { return Color4B(uint8_t(d * 25), uint8_t(255 - d * 25), 128, 255); };
    const std::string atlas = savePicture("digits.png", picture(40, 24, [&](int x, int y) {
        // The row of glyphs comes first, then the column: pixel (17, 13) gives 13 / 12 * 5 + 17 /
        // 8 = 5 + 2 = 7.
        return digitColour(y / 12 * 5 + x / 8);
    }));
    Label* score = Label::createWithCharMap(atlas, 8, 12, '0');
    score->setString("375");
    EXPECT_EQ(score->getContentSize(), Size(24, 12));
    score->setScale(4);
    score->setPosition(160, 120);  // covers (112..208, 96..144), a digit every 32 points
    scene->addChild(score);
    frame();

    for (int i = 0; i < 3; ++i) {
        // The centres are 32 points apart, from 128. The first digit, 3, wants (75, 180, 128);
        // adjacent digits differ by 25 in red and green, far more than the tolerance, so a wrong
        // glyph can't pass.
        const Color4B want = digitColour("375"[i] - '0');
        EXPECT_PIXEL(128 + 32 * i, 120, want.r, want.g, want.b);
    }
    EXPECT_PIXEL(110, 120, 0, 0, 0);
    EXPECT_PIXEL(210, 120, 0, 0, 0);
    EXPECT_EQ(Renderer::getInstance()->drawCallsLastFrame(), 1);
}
