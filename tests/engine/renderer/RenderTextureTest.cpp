/*
 * Checks what happens when nodes are painted into a RenderTexture: the order of target switches
 * and draws, the target that global-z nodes end up in, the files saved and the pixels themselves.
 * Order is tested without a GPU, through TargetRecorder's text log or through the default
 * backend's record turned into text by describe(), while the pixel tests read back from a headless
 * GL backend and skip when there is none. Each test gets its own writable folder and leaves the
 * default backend behind. Node positions count y from the bottom and image rows from the top, so
 * pixel checks turn y over.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/image/Image.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/platform/EglHeadless.h"
#include "engine/platform/Gles2Headless.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

namespace {

// Logs target switches and draws in order.
struct TargetRecorder : RenderBackend {
    // Belongs to the test, which has to set it before the first draw.
    std::vector<std::string>* log = nullptr;
    bool beginTarget(Texture2D* t, const Color4F& c, bool clear) override {
        char buf[96];
        // Colours are written with one decimal, so 0.5 reads as 0.5, and the words clear and keep
        // tell whether the old contents are to go.
        std::snprintf(buf, sizeof(buf), "begin %dx%d %s %.1f,%.1f,%.1f,%.1f", t->getPixelsWide(),
                      t->getPixelsHigh(), clear ? "clear" : "keep", c.r, c.g, c.b, c.a);
        log->push_back(buf);
        // True reports the target as opened, though nothing is behind it.
        return true;
    }
    void endTarget() override { log->push_back("end"); }
    void draw(const DrawCommand& c) override {
        // Only unit 0 decides: a layer of plain colour has no texture there.
        log->push_back(std::string("draw ") + (c.textures[0] ? "texture" : "colour"));
    }
};

Color4B pixel(const Image& img, int x, int y) {  // rows top to bottom
    // Four bytes a pixel and no padding between rows: in a 70 wide image, (2, 1) starts at byte
    // (70 + 2) * 4 = 288. x and y must lie inside the image.
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance counts per channel and absorbs rounding, such as 127.5 becoming 127 or 128. The
// bytes are widened to int before subtracting, so a negative difference is handled too.
bool sameColour(Color4B a, Color4B b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

std::string show(Color4B c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

}  // namespace

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        // mkdtemp writes the folder's name over the X's, so this has to be an array and not a
        // pointer to a literal. If it fails, the assertion leaves SetUp with dir still empty.
        char tmpl[] = "/tmp/pemo_rt_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        FileUtils::getInstance()->setWritablePath(dir);
    }
    void TearDown() override {
        // The pool goes first, so that autoreleased objects are let go while the backend they were
        // used with is still set.
        AutoreleasePool::getInstance()->clear();
        Director::reset();
        Renderer::setBackend(nullptr);
        FileUtils::getInstance()->setWritablePath("");
        std::string cmd = "rm -rf '" + dir + "'";
        // Empty when SetUp got no folder, and then there is nothing to remove.
        if (!dir.empty()) {
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    // A 64 x 64 GL frame as the backend, or nullptr when this machine has none.
    static RenderBackend* useGl() {
        if (!EglHeadless::available()) return nullptr;
        auto backend = makeHeadlessGlBackend(64, 64);
        // Taken before the move below empties backend. It stays valid until another backend is
        // set, and is null if none could be made.
        RenderBackend* gl = backend.get();
        if (gl) Renderer::setBackend(std::move(backend));
        return gl;
    }
    std::string dir;
};

TEST_F(RenderTextureTest, WithoutAGpuTheSavedPictureHasTheSizeAndTheClearColour) {
    struct Case {
        const char* name;
        bool clear;
        float r, g, b, a;
        Color4B want;  // straight alpha, as in the file
    };
    // A clear value of 0.5 becomes 127.5 of 255 and is expected as 128. half_blue keeps its blue
    // at 255 beside alpha 128, since the file's colour is not multiplied by alpha, and a texture
    // that was never cleared is saved as transparent black.
    const Case cases[] = {
        {"orange.png", true, 1, 0.5f, 0, 1, {255, 128, 0, 255}},
        {"half_blue.png", true, 0, 0, 1, 0.5f, {0, 0, 255, 128}},
        {"never_cleared.png", false, 0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RenderTexture* rt = RenderTexture::create(70, 40);
        ASSERT_NE(rt, nullptr);
        if (c.clear) rt->beginWithClear(c.r, c.g, c.b, c.a);
        else rt->begin();
        EXPECT_TRUE(rt->isDrawing());
        // The green box must not show in the file: without a GPU no shapes are filled in, and the
        // picture is the clear colour throughout.
        LayerColor::create(Color4B(0, 255, 0, 255), 10, 10)->visit(Renderer::getInstance(), AffineTransform::IDENTITY);
        rt->end();
        EXPECT_FALSE(rt->isDrawing());

        std::vector<std::string> called;
        ASSERT_TRUE(rt->saveToFile(c.name, true, [&](RenderTexture* who, const std::string& path) {
            EXPECT_EQ(who, rt);
            called.push_back(path);
        })) << c.name;
        const std::string path = dir + "/" + c.name;
        EXPECT_EQ(rt->getSavedPath(), path);
        // Exactly one call, already made by the time saveToFile returned, and with the full path.
        EXPECT_EQ(called, std::vector<std::string>{path});
        Image img;
        ASSERT_TRUE(img.loadFile(path)) << c.name;
        EXPECT_EQ(img.width, 70);
        EXPECT_EQ(img.height, 40);
        // Counted over all 70 * 40 = 2800 pixels and checked once, so a wrong picture gives one
        // message and not thousands.
        int wrong = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) wrong += !sameColour(pixel(img, x, y), c.want);
        EXPECT_EQ(wrong, 0) << c.name << ": first pixel " << show(pixel(img, 0, 0));
    }
}

TEST_F(RenderTextureTest, JpegIsWrittenToo) {
    RenderTexture* rt = RenderTexture::create(16, 8);
    // Called without begin and end around it, clear() has to fill the picture on its own.
    rt->clear(0, 0, 1, 1);
    ASSERT_TRUE(rt->saveToFile("shot.jpg", false));
    Image img;
    ASSERT_TRUE(img.loadFile(dir + "/shot.jpg"));
    EXPECT_EQ(img.width, 16);
    // JPEG is lossy, hence the tolerance of 8, and has no alpha, so the loaded pixel counts as
    // opaque.
    EXPECT_TRUE(sameColour(pixel(img, 8, 4), {0, 0, 255, 255}, 8)) << show(pixel(img, 8, 4));
}

TEST_F(RenderTextureTest, NamesThatLeaveTheWritableFolderAreRefused) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    // Only a plain file name is accepted: no empty or dot name, no parent or subfolder, no
    // absolute path and no backslash. A refusal returns false, makes no callback and leaves the
    // saved path empty.
    for (const char* name : {"", ".", "..", "../escape.png", "sub/shot.png", "/tmp/abs.png", "a\\b.png"}) {
        bool called = false;
        EXPECT_FALSE(rt->saveToFile(name, true, [&](RenderTexture*, const std::string&) { called = true; })) << name;
        EXPECT_FALSE(called) << name;
    }
    EXPECT_EQ(rt->getSavedPath(), "");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir + "/../escape.png"));
}

// One dimension that is zero or negative is enough to get nullptr, so a caller with computed sizes
// has to check the result.
TEST_F(RenderTextureTest, NonPositiveSizesMakeNoTexture) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
}

TEST_F(RenderTextureTest, DrawsGoIntoTheTargetBetweenBeginAndEnd) {
    std::vector<std::string> log;
    auto rec = std::make_unique<TargetRecorder>();
    rec->log = &log;
    Renderer::setBackend(std::move(rec));
    Renderer* r = Renderer::getInstance();
    RenderTexture* rt = RenderTexture::create(64, 32);
    LayerColor* box = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);

    box->visit(r, AffineTransform::IDENTITY);  // pending on the screen: flushed before the target
    rt->beginWithClear(1, 0, 0, 0.5f);
    rt->begin();  // already drawing: ignored
    box->visit(r, AffineTransform::IDENTITY);
    rt->end();
    // Nothing is open any more, so this adds no line to the log.
    rt->end();
    // begin() keeps the contents and passes an all-zero colour. The pair reaches the backend even
    // with no draw in between.
    rt->begin();
    rt->end();
    EXPECT_EQ(log, (std::vector<std::string>{"draw colour", "begin 64x32 clear 1.0,0.0,0.0,0.5", "draw colour",
                                             "end", "begin 64x32 keep 0.0,0.0,0.0,0.0", "end"}));

    // As a node it shows its texture through its sprite, centred on its position, upright.
    Sprite* s = rt->getSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), rt);
    EXPECT_EQ(s->getTexture(), rt->getTexture());
    // A painted target holds its bottom row first, while an image starts with its top row. The
    // flip makes up for that.
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_EQ(s->getContentSize(), Size(64, 32));
    EXPECT_EQ(s->getPosition(), Vec2(0, 0));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    log.clear();
    rt->visit(r, AffineTransform::IDENTITY);
    // The visit only queues the quad. Outside a frame it needs this call to reach the backend.
    r->flush();
    EXPECT_EQ(log, std::vector<std::string>{"draw texture"});
}

namespace {

// A node that paints a render texture while it is drawn, as effects rebuild their maps.
class Painter : public Node {
public:
    // rt and content are kept as plain pointers without a retain, so both have to outlive the
    // painter.
    static Painter* make(RenderTexture* rt, Node* content) {
        auto* p = new Painter();
        p->init();
        p->rt_ = rt;
        p->content_ = content;
        p->autorelease();
        return p;
    }
    void draw(Renderer* r, const AffineTransform&) override {
        rt_->beginWithClear(0, 0, 0, 0);
        // Visited with the identity, so the content sits at the texture's own origin wherever the
        // painter stands.
        content_->visit(r, AffineTransform::IDENTITY);
        rt_->end();
    }

private:
    RenderTexture* rt_ = nullptr;
    Node* content_ = nullptr;
};

// Size and place are the same for all boxes, since describe() tells them apart by colour alone.
LayerColor* box(Color4B c, float globalZ) {
    LayerColor* l = LayerColor::create(c, 4, 4);
    l->setGlobalZOrder(globalZ);
    return l;
}

// The record of the frame: "begin", "end" and the colour of each quad drawn.
std::vector<std::string> describe(const std::vector<RenderBackend::Event>& events) {
    std::vector<std::string> out;
    for (const RenderBackend::Event& e : events) {
        if (e.kind == RenderBackend::Event::Kind::BeginTarget) out.push_back("begin");
        else if (e.kind == RenderBackend::Event::Kind::EndTarget) out.push_back("end");
        // One line for each quad, so the text is the same whether quads come in one draw or in
        // several. The bottom left corner is enough, as a box has one colour all over.
        for (const Quad& q : e.draw.quads)
            out.push_back(std::to_string(q.bl.r) + "," + std::to_string(q.bl.g) + "," + std::to_string(q.bl.b));
    }
    return out;
}

}  // namespace

// Nodes with a global z are drawn, in their order, into the target that was current when
// they were visited: the screen's stay on the screen when a render texture is painted
// between them, and the texture's own go into it.
TEST_F(RenderTextureTest, GlobalZDrawsLandInTheTargetTheyWereVisitedFor) {
    Renderer::backend()->setRecording(true);
    Renderer* r = Renderer::getInstance();
    RenderTexture* rt = RenderTexture::create(16, 16);
    Node* content = Node::create();
    // Visited with global z 7, 0, 3 and expected as 0, 3, 7: white goes out in its turn, and cyan
    // and blue follow by z before the target is closed.
    content->addChild(box({0, 0, 255, 255}, 7));
    content->addChild(box({255, 255, 255, 255}, 0));
    content->addChild(box({0, 255, 255, 255}, 3));
    Node* root = Node::create();
    // Green and magenta share z 2, so they keep the order of their visits, green first, although
    // the texture is painted between them. Red has z 1 and comes before both.
    root->addChild(box({0, 255, 0, 255}, 2));
    root->addChild(box({255, 0, 0, 255}, 1));
    root->addChild(Painter::make(rt, content));
    root->addChild(box({255, 0, 255, 255}, 2));

    r->beginFrame(64, 64, Rect(0, 0, 64, 64));
    root->visit(r, AffineTransform::IDENTITY);
    r->drawDeferred();
    r->endFrame();
    // The texture's part leads, because all three boxes of the screen wait for drawDeferred.
    const std::vector<std::string> want = {"begin", "255,255,255", "0,255,255", "0,0,255", "end",
                                           "255,0,0", "0,255,0", "255,0,255"};
    EXPECT_EQ(describe(Renderer::backend()->record()), want);

    // Without a frame around it (a texture painted from an update) the same holds.
    r->beginFrame(64, 64, Rect(0, 0, 64, 64));
    Painter::make(rt, content)->visit(r, AffineTransform::IDENTITY);
    // Read with no drawDeferred call before it, so end() alone has to bring out the boxes with z 3
    // and 7. The events of the first frame are gone, as beginFrame starts the record anew.
    EXPECT_EQ(describe(Renderer::backend()->record()),
              (std::vector<std::string>{"begin", "255,255,255", "0,255,255", "0,0,255", "end"}));
    r->endFrame();
}

TEST_F(RenderTextureTest, OnTheGpuBothGlobalZNodesAroundAPaintedTextureReachTheScreenInOrder) {
    RenderBackend* gl = useGl();
    if (!gl) GTEST_SKIP() << "no offscreen GLES2 context";
    Renderer* r = Renderer::getInstance();
    RenderTexture* rt = RenderTexture::create(16, 16);
    Node* root = Node::create();
    LayerColor* under = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    under->setGlobalZOrder(1);
    LayerColor* over = LayerColor::create(Color4B(0, 255, 0, 255), 40, 40);
    over->setGlobalZOrder(2);
    over->setPosition(Vec2(8, 8));
    // Visited in the reverse of their z order, with the painting in between, so only the deferred
    // sorting can put under below over.
    root->addChild(over);
    root->addChild(Painter::make(rt, LayerColor::create(Color4B(0, 0, 255, 255), 8, 8)));
    root->addChild(under);
    r->beginFrame(64, 64, Rect(0, 0, 64, 64));
    root->visit(r, AffineTransform::IDENTITY);
    r->drawDeferred();
    r->endFrame();
    Image screen;
    ASSERT_TRUE(gl->readPixels(screen));
    // under covers 0 to 40 and over covers 8 to 48. At (4, 4) there is only red, at (30, 30) green
    // has to win over red, and at (46, 46) there is only green. Node y 4 is image row 63 - 4 = 59.
    EXPECT_TRUE(sameColour(pixel(screen, 4, 63 - 4), {255, 0, 0, 255})) << show(pixel(screen, 4, 59));
    EXPECT_TRUE(sameColour(pixel(screen, 30, 63 - 30), {0, 255, 0, 255})) << show(pixel(screen, 30, 33));
    EXPECT_TRUE(sameColour(pixel(screen, 46, 63 - 46), {0, 255, 0, 255})) << show(pixel(screen, 46, 17));
    Image painted;
    ASSERT_TRUE(gl->readTexture(rt->getTexture(), painted));
    // The blue box covers 0 to 8 of the 16 x 16 texture, so (4, 4), row 11, is blue, while (12,
    // 12) keeps the transparent clear colour.
    EXPECT_TRUE(sameColour(pixel(painted, 4, 15 - 4), {0, 0, 255, 255})) << show(pixel(painted, 4, 11));
    EXPECT_EQ(pixel(painted, 12, 15 - 12).a, 0);  // nothing of the screen's nodes
}

// With a real GPU: what is drawn lands in the file and on screen the right way up.
TEST_F(RenderTextureTest, OnTheGpuThePictureIsSavedAndShownUpright) {
    RenderBackend* gl = useGl();
    if (!gl) GTEST_SKIP() << "no offscreen GLES2 context";
    Renderer* r = Renderer::getInstance();

    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->beginWithClear(0, 0, 1, 1);
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), 32, 16);
    top->setPosition(Vec2(0, 16));  // the upper half of the picture
    top->visit(r, AffineTransform::IDENTITY);
    rt->end();
    ASSERT_TRUE(rt->saveToFile("gl.png"));
    Image img;
    ASSERT_TRUE(img.loadFile(dir + "/gl.png"));
    ASSERT_EQ(img.width, 32);
    // Row 4 from the top is in the red upper half and row 28 in the blue lower half. A picture
    // saved upside down would swap them.
    EXPECT_TRUE(sameColour(pixel(img, 16, 4), {255, 0, 0, 255})) << show(pixel(img, 16, 4));
    EXPECT_TRUE(sameColour(pixel(img, 16, 28), {0, 0, 255, 255})) << show(pixel(img, 16, 28));

    // its sprite on the screen frame: centred at (32, 32), red above, blue below
    r->beginFrame(64, 64, Rect(0, 0, 64, 64));
    rt->setPosition(Vec2(32, 32));
    rt->visit(r, AffineTransform::IDENTITY);
    r->endFrame();
    Image screen;
    ASSERT_TRUE(gl->readPixels(screen));
    // The sprite covers 16 to 48, so y 44 is in its upper half and y 20 in its lower half, which
    // are rows 20 and 44 of the image.
    EXPECT_TRUE(sameColour(pixel(screen, 32, 64 - 44), {255, 0, 0, 255})) << show(pixel(screen, 32, 20));
    EXPECT_TRUE(sameColour(pixel(screen, 32, 64 - 20), {0, 0, 255, 255})) << show(pixel(screen, 32, 44));
}

// Erasing: a sprite drawn into the picture with (ZERO, ONE_MINUS_SRC_ALPHA) clears where it is opaque.
TEST_F(RenderTextureTest, ASpriteWithTheErasingBlendClearsThePictureUnderIt) {
    if (!useGl()) GTEST_SKIP() << "no offscreen GLES2 context";
    Renderer* r = Renderer::getInstance();
    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->beginWithClear(1, 0, 0, 1);
    // With no texture it draws as plain white, opaque over its whole content size.
    Sprite* eraser = Sprite::create();
    // With the anchor in the corner it covers x 0 to 16. Centred on the origin it would reach only
    // from -8 to 8.
    eraser->setAnchorPoint(Vec2(0, 0));
    eraser->setContentSize(Size(16, 32));  // the left half
    // The source adds nothing and the picture is multiplied by 1 - alpha. Where the sprite's alpha
    // is 1, opaque red (1, 0, 0, 1) becomes (0, 0, 0, 0), so alpha is erased along with colour.
    eraser->setBlendFunc(BlendFunc{0, 0x0303});
    eraser->visit(r, AffineTransform::IDENTITY);
    rt->end();
    Image img;
    ASSERT_TRUE(Renderer::backend()->readTexture(rt->getTexture(), img));
    // x 4 lies under the eraser and x 28 outside it, where the red has to stay as it was.
    EXPECT_EQ(pixel(img, 4, 16).a, 0);
    EXPECT_TRUE(sameColour(pixel(img, 28, 16), {255, 0, 0, 255})) << show(pixel(img, 28, 16));
}
