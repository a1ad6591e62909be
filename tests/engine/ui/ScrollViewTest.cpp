/*
 * Tests a scrolling view whose children live in a container that moves behind a fixed window.
 * Touches are queued and followed by a frame, so drags, glides and bounces run through the
 * engine's own loop. Results are read from the content offset, which is the container's position
 * and so becomes negative as the content moves left or down, and from a delegate that records what
 * it is told. For clipping, a recording backend takes the place of the renderer's own and notes
 * the scissor rectangle of each draw.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineFixture.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace {

// Keeps the offset as it was at each call, so a test can check how often the view reported and
// where it stood.
struct RecordingDelegate : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset()); }
};

// Keeps the scissor state of every draw call.
struct ScissorRecorder : RenderBackend {
    // The log belongs to the test, because the recorder itself is handed over to the renderer. It
    // has to be set before the first draw.
    std::vector<std::string>* log = nullptr;
    void draw(const DrawCommand& c) override {
        log->push_back("draw " + std::to_string(c.quadCount()) +
                       (c.clip.scissor ? " scissor " + str(c.clip.scissorRect) : ""));
    }
    static std::string str(const Rect& r) {
        return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + "," +
               std::to_string(int(r.size.width)) + "," + std::to_string(int(r.size.height));
    }
};

}  // namespace

class ScrollViewTest : public EngineFixture {
protected:
    void TearDown() override {
        // Without this, a recorder installed by one test would stay in place for the next,
        // pointing at a log that no longer exists.
        Renderer::setBackend(nullptr);
        EngineFixture::TearDown();
    }
    // Each of these three queues one event and runs a frame, so the view has handled the touch
    // when the helper returns.
    void down(int id, float x, float y) { InputQueue::getInstance()->touchBegan(id, Vec2(x, y)); frame(); }
    void move(int id, float x, float y) { InputQueue::getInstance()->touchMoved(id, Vec2(x, y)); frame(); }
    void up(int id, float x, float y) { InputQueue::getInstance()->touchEnded(id, Vec2(x, y)); frame(); }
    // Slow enough that the release does not fling.
    void slowDrag(Vec2 from, Vec2 to, int steps = 4) {
        down(0, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            // Equal steps that end exactly on the target: (100, 100) to (600, 700) in four steps
            // passes (225, 250), (350, 400) and (475, 550).
            Vec2 p = from + (to - from) * (float(i) / steps);
            move(0, p.x, p.y);
        }
        frame(10);  // held still before lifting
        up(0, to.x, to.y);
        frame(20);
    }
    // A full-window view onto a 3000 x 3000 content, not bouncing.
    ScrollView* makeView(ScrollView::Direction dir, Vec2 offset = Vec2(-1000, -1000)) {
        ScrollView* v = ScrollView::create(Size(1024, 768));
        v->setContentSize(Size(3000, 3000));
        v->setDirection(dir);
        v->setBounceable(false);
        // The lowest offset is (1024 - 3000, 768 - 3000) = (-1976, -2232), so the default of -1000
        // on each axis leaves room to drag both ways.
        v->setContentOffset(offset);
        // Attached after the offset is set, so the recorded offsets begin with what the test
        // itself does.
        v->setDelegate(&delegate);
        scene->addChild(v);
        return v;
    }
    static void expectNear(Vec2 got, Vec2 want, float tol = 0.01f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
    }
    RecordingDelegate delegate;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerWhoseSizeIsTheContentSize) {
    Layer* content = Layer::create();
    ScrollView* v = ScrollView::create(Size(400, 300), content);
    v->setContentSize(Size(400, 3000));
    Node* child = Node::create();
    v->addChild(child, 3);
    EXPECT_EQ(v->getContainer(), content);
    EXPECT_EQ(child->getParent(), content);
    EXPECT_EQ(v->getContentSize(), Size(400, 3000));
    EXPECT_EQ(content->getContentSize(), Size(400, 3000));
    EXPECT_EQ(v->getViewSize(), Size(400, 300));
    EXPECT_EQ(static_cast<Node*>(v)->getContentSize(), Size(400, 3000));  // through any pointer
    EXPECT_EQ(v->getBoundingBox().size, Size(400, 300));  // the node itself is the view
    // The view passes the removal on to the container, which is the child's real parent.
    v->removeChild(child);
    EXPECT_EQ(content->getChildrenCount(), 0u);

    // Given no container, the view makes one and adds it as its own child.
    ScrollView* own = ScrollView::create(Size(100, 100));
    ASSERT_NE(own->getContainer(), nullptr);
    EXPECT_EQ(own->getContainer()->getParent(), own);
}

TEST_F(ScrollViewTest, OffsetRangeKeepsTheContentOverTheView) {
    struct Case {
        Size content;
        float scale;
        Vec2 min, max;
    };
    // The lowest offset is the view size less the scaled content size: 3000 x 2000 gives (-2600,
    // -1700), and (-1100, -700) at half scale. Content smaller than the view has a single offset:
    // for 200 x 100 it is (0, 200), since 300 - 100 brings its top edge to the top of the view.
    const Case cases[] = {
        {{3000, 2000}, 1, {400 - 3000, 300 - 2000}, {0, 0}},
        {{3000, 2000}, 0.5f, {400 - 1500, 300 - 1000}, {0, 0}},
        {{200, 100}, 1, {0, 200}, {0, 200}},  // small content: left end, top end
        {{400, 300}, 1, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        ScrollView* v = ScrollView::create(Size(400, 300));
        v->setContentSize(c.content);
        v->getContainer()->setScale(c.scale);
        expectNear(v->minContainerOffset(), c.min);
        expectNear(v->maxContainerOffset(), c.max);
    }
}

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFingerAlongTheDirectionOnly) {
    struct Case {
        ScrollView::Direction dir;
        Vec2 want;
        bool claims;
    };
    // The finger goes from (500, 400) to (400, 350), which is 100 left and 50 down. With both axes
    // free the offset follows from (-1000, -1000) to (-1100, -1050); a locked axis keeps its
    // -1000.
    const Case cases[] = {
        {ScrollView::Direction::HORIZONTAL, {-1100, -1000}, true},
        {ScrollView::Direction::VERTICAL, {-1000, -1050}, true},
        {ScrollView::Direction::BOTH, {-1100, -1050}, true},
        {ScrollView::Direction::NONE, {-1000, -1000}, false},
    };
    for (const Case& c : cases) {
        ScrollView* v = makeView(c.dir);
        delegate.offsets.clear();
        down(0, 500, 400);
        // The view claims the touch as it comes down, before any movement. With direction NONE it
        // does not claim it, so the delegate hears nothing either.
        EXPECT_EQ(v->isDragging(), c.claims);
        EXPECT_FALSE(v->isTouchMoved());
        move(0, 450, 375);
        move(0, 400, 350);
        expectNear(v->getContentOffset(), c.want);
        EXPECT_EQ(v->isTouchMoved(), c.claims);
        if (c.claims) {
            ASSERT_FALSE(delegate.offsets.empty());
            expectNear(delegate.offsets.back(), c.want);
        } else {
            EXPECT_TRUE(delegate.offsets.empty());
        }
        up(0, 400, 350);
        EXPECT_FALSE(v->isDragging());
        EXPECT_FALSE(v->isTouchMoved());
        // Every case adds a view to the same scene, so the old one must go before it can take the
        // next case's touches.
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, MovesUnderTheThresholdAreATapThenTheContentCatchesUpWithTheFinger) {
    ScrollView* v = makeView(ScrollView::Direction::BOTH);
    down(0, 500, 400);
    // A move of 4 on both axes is a distance of about 5.7.
    move(0, 504, 404);  // under 7 points from where it came down
    EXPECT_FALSE(v->isTouchMoved());
    expectNear(v->getContentOffset(), Vec2(-1000, -1000));
    EXPECT_TRUE(delegate.offsets.empty());
    // Now 20 points from the touch-down, so the drag begins. The offset rises by the full 20, with
    // nothing lost to the threshold.
    move(0, 520, 400);
    EXPECT_TRUE(v->isTouchMoved());
    expectNear(v->getContentOffset(), Vec2(-980, -1000));  // the whole way from the touch-down
    up(0, 520, 400);
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsHardAtItsEnds) {
    ScrollView* v = makeView(ScrollView::Direction::BOTH, Vec2(-10, -10));
    // A drag of (500, 600) from (-10, -10) would lead to (490, 590), but the highest offset is 0
    // on both axes.
    slowDrag(Vec2(100, 100), Vec2(600, 700));
    expectNear(v->getContentOffset(), Vec2(0, 0));
    v->setContentOffset(v->minContainerOffset() + Vec2(20, 0));
    // The content has 20 points left on this side and the finger asks for 800.
    slowDrag(Vec2(900, 400), Vec2(100, 400));
    expectNear(v->getContentOffset(), v->minContainerOffset());
}

TEST_F(ScrollViewTest, BounceLetsTheContentGoPastAnEndAndRelaxesItBackOnRelease) {
    ScrollView* v = makeView(ScrollView::Direction::HORIZONTAL, Vec2(0, 0));
    v->setBounceable(true);
    down(0, 100, 400);
    move(0, 200, 400);
    // Offset 0 is already the highest, so the whole drag of 100 points goes past the end.
    float past = v->getContentOffset().x;
    EXPECT_GT(past, 0);
    EXPECT_LT(past, 90);  // dragging past the end moves the content less than the finger
    move(0, 300, 400);
    move(0, 400, 400);
    EXPECT_GT(v->getContentOffset().x, past);
    move(0, 1000, 400);
    // However far the finger goes, the overshoot is limited to a fixed share of the view's width;
    // the 0.01 is for float rounding.
    EXPECT_LE(v->getContentOffset().x, 1024 * ScrollView::kMaxOverscroll + 0.01f);
    past = v->getContentOffset().x;
    // Cleared before the release, so the count below covers only the way back.
    delegate.offsets.clear();
    up(0, 1000, 400);
    frame(3);
    EXPECT_GT(v->getContentOffset().x, 0);
    EXPECT_LT(v->getContentOffset().x, past);
    frame(10);
    expectNear(v->getContentOffset(), Vec2(0, 0));
    EXPECT_GE(delegate.offsets.size(), 5u);  // told along the way back
    expectNear(delegate.offsets.back(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, OffsetSetDirectlyIsTakenAsGivenAndAnimatedOnesMoveOverTime) {
    ScrollView* v = ScrollView::create(Size(1024, 655));
    v->setContentSize(Size(1024, 3000));
    v->setDelegate(&delegate);
    scene->addChild(v);
    v->setContentOffset(Vec2(0, -2400));  // past the lowest offset, -2345
    expectNear(v->getContentOffset(), Vec2(0, -2400));
    ASSERT_EQ(delegate.offsets.size(), 1u);
    // The offset was reported once, when it was set. Thirty frames later the view still has not
    // pulled it back into range.
    frame(30);
    expectNear(v->getContentOffset(), Vec2(0, -2400));

    delegate.offsets.clear();
    v->setContentOffset(Vec2(0, -1000), true);
    // An animated change does nothing until a frame runs.
    EXPECT_TRUE(delegate.offsets.empty());
    frame(4);
    float mid = v->getContentOffset().y;
    EXPECT_GT(mid, -2400);
    EXPECT_LT(mid, -1000);
    frame(6);
    expectNear(v->getContentOffset(), Vec2(0, -1000));
    EXPECT_GE(delegate.offsets.size(), 8u);

    v->setContentOffsetInDuration(Vec2(0, -2000), 0.5f);
    // The half second is taken as about 30 frames, so after 15 the content is halfway between
    // -1000 and -2000. One frame covers some 33 points, and the tolerance of 40 allows for
    // slightly more than that.
    frame(15);
    EXPECT_NEAR(v->getContentOffset().y, -1500, 40);
    frame(16);
    expectNear(v->getContentOffset(), Vec2(0, -2000));
}

TEST_F(ScrollViewTest, AQuickReleaseGlidesOnAndStopsInsideTheEnds) {
    for (bool bounce : {false, true}) {
        ScrollView* v = makeView(ScrollView::Direction::HORIZONTAL, Vec2(-1000, 0));
        v->setBounceable(bounce);
        // The finger covers 40 points a frame and lifts without a pause, unlike in slowDrag(), so
        // the release carries speed.
        down(0, 600, 400);
        move(0, 560, 400);
        move(0, 520, 400);
        up(0, 480, 400);
        const float released = v->getContentOffset().x;
        EXPECT_LE(released, -1120);  // the finger's way, and maybe a first step of the glide
        frame(5);
        EXPECT_LT(v->getContentOffset().x, released - 20);
        frame(240);
        // By now the glide has to be over: five further frames may not change the offset at all,
        // hence the exact comparison.
        const float rest = v->getContentOffset().x;
        frame(5);
        EXPECT_EQ(v->getContentOffset().x, rest);
        EXPECT_GE(rest, v->minContainerOffset().x);

        // flung towards the far end: it comes to rest there (after a bounce, when bouncing)
        v->setContentOffset(v->minContainerOffset() + Vec2(300, 0));
        down(0, 600, 400);
        move(0, 560, 400);
        move(0, 520, 400);
        up(0, 480, 400);
        frame(5);
        // Only a bouncing view may be past its end at this point; both kinds have to rest exactly
        // on it later.
        if (bounce) {
            EXPECT_LT(v->getContentOffset().x, v->minContainerOffset().x);
        }
        frame(240);
        expectNear(v->getContentOffset(), v->minContainerOffset());
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ClaimsOnlyOneVisibleEnabledFingerInsideItsViewInWorldSpace) {
    Node* holder = Node::create();
    holder->setPosition(Vec2(50, 50));
    scene->addChild(holder);
    ScrollView* v = ScrollView::create(Size(400, 300));
    v->setContentSize(Size(2000, 300));
    v->setPosition(Vec2(100, 100));  // view covers (150, 150) to (550, 450) on screen
    v->setDirection(ScrollView::Direction::HORIZONTAL);
    v->setContentOffset(Vec2(-500, 0));
    holder->addChild(v);
    EXPECT_EQ(v->getViewRect(), Rect(150, 150, 400, 300));

    struct Case {
        const char* what;
        Vec2 at;
        bool enabled, visible, claims;
    };
    // The two touches outside miss by 10 points each: x = 140 against a left edge of 150, and y =
    // 460 against a top edge of 450.
    const Case cases[] = {
        {"inside", {160, 160}, true, true, true},
        {"left of the view", {140, 300}, true, true, false},
        {"above the view", {300, 460}, true, true, false},
        {"touch off", {300, 300}, false, true, false},
        {"parent hidden", {300, 300}, true, false, false},
    };
    for (const Case& c : cases) {
        v->setContentOffset(Vec2(-500, 0));
        v->setTouchEnabled(c.enabled);
        // The parent is hidden and not the view, so the view has to take its ancestors into
        // account.
        holder->setVisible(c.visible);
        down(0, c.at.x, c.at.y);
        EXPECT_EQ(v->isDragging(), c.claims) << c.what;
        move(0, c.at.x - 30, c.at.y);
        // Holding still lets the speed die down, so no glide is added and a claimed drag ends at
        // exactly -530.
        frame(10);
        up(0, c.at.x - 30, c.at.y);
        frame(30);
        EXPECT_EQ(v->getContentOffset().x, c.claims ? -530.f : -500.f) << c.what;
    }

    holder->setVisible(true);
    v->setTouchEnabled(true);
    // a second finger neither steals nor adds to the drag
    v->setContentOffset(Vec2(-500, 0));
    down(0, 300, 300);
    down(1, 400, 300);
    // The second finger moves 200 points without effect. The first then moves 20, and the offset
    // changes by just that, to -520.
    move(1, 200, 300);
    expectNear(v->getContentOffset(), Vec2(-500, 0));
    move(0, 280, 300);
    expectNear(v->getContentOffset(), Vec2(-520, 0));
    up(1, 200, 300);
    up(0, 280, 300);
}

TEST_F(ScrollViewTest, AMenuItemInsideTheScrolledContentGetsItsTap) {
    ScrollView* v = makeView(ScrollView::Direction::HORIZONTAL, Vec2(-500, 0));
    int hits = 0;
    auto* item = MenuItemImage::create("btn.png", "btn.png", [&](Ref*) { ++hits; });  // 100 x 100 placeholder
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2(700, 200));  // shown at (200, 200) through the offset
    v->addChild(menu);
    down(0, 200, 200);
    EXPECT_FALSE(v->isDragging());  // the menu in front took it
    up(0, 200, 200);
    EXPECT_EQ(hits, 1);
    expectNear(v->getContentOffset(), Vec2(-500, 0));

    // where the item would be without the container's offset there is nothing
    down(0, 700, 200);
    up(0, 700, 200);
    EXPECT_EQ(hits, 1);

    // The item stands at x = 700 in the content, so this offset shows it at 700 - 600 = 100.
    v->setContentOffset(Vec2(-600, 0));  // follows the content
    down(0, 100, 200);
    up(0, 100, 200);
    EXPECT_EQ(hits, 2);

    // scrolled out of the clipped view, the item takes no touch
    v->setViewSize(Size(300, 300));
    v->setContentOffset(Vec2(-200, 0));  // the item now stands at (500, 200), right of the view
    // x = 500 is still inside the window but beyond the view's width of 300, so it is the clipped
    // view that keeps the touch from the item.
    down(0, 500, 200);
    EXPECT_EQ(hits, 2);
    up(0, 500, 200);
    EXPECT_EQ(hits, 2);
}

TEST_F(ScrollViewTest, ADragThatStartsOnAnActorThatDoesNotSwallowStillScrolls) {
    ScrollView* v = makeView(ScrollView::Direction::HORIZONTAL, Vec2(-500, 0));
    std::vector<std::string> log;
    Node* actor = Node::create();
    actor->setPosition(Vec2(800, 300));
    v->addChild(actor);
    // The listener claims the touch but does not swallow it, so the same touch goes on to the view
    // and both follow it.
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("began");
        return true;  // claims every touch, as the game's actors do
    };
    l->onTouchMoved = [&](Touch*, Event*) { log.push_back("moved"); };
    // Asks the view while the touch is ending. This works only as long as the actor is told before
    // the view clears its moved flag, which is false again once the release has been handled.
    l->onTouchEnded = [&, v](Touch*, Event*) { log.push_back(v->isTouchMoved() ? "ended after a drag" : "ended"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, actor);
    down(0, 300, 300);
    move(0, 250, 300);
    move(0, 200, 300);
    frame(10);
    up(0, 200, 300);
    // The finger went from x = 300 to 200, so the view scrolled the full 100 although the actor
    // had claimed the touch too.
    expectNear(v->getContentOffset(), Vec2(-600, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "ended after a drag"}));
}

TEST_F(ScrollViewTest, ClippingDrawsTheChildrenInsideTheViewRectangleInWorldSpace) {
    std::vector<std::string> log;
    auto rec = std::make_unique<ScissorRecorder>();
    rec->log = &log;
    // The renderer takes ownership of the recorder, so the test reads the results through log and
    // not through rec.
    Renderer::setBackend(std::move(rec));
    Director::getInstance()->setRenderingEnabled(true);

    Node* holder = Node::create();
    holder->setPosition(Vec2(40, 20));
    scene->addChild(holder);
    ScrollView* v = ScrollView::create(Size(300, 200));
    v->setPosition(Vec2(60, 30));
    // The layer is larger than the 300 x 200 view on both axes, so clipping has something to cut.
    v->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 900, 900));
    holder->addChild(v);
    frame();
    // The rectangle is in world space: the origin is the holder's position plus the view's, (40 +
    // 60, 20 + 30), and the size is that of the view and not of the layer.
    EXPECT_EQ(log, (std::vector<std::string>{"draw 1 scissor 100,50,300,200"}));

    log.clear();
    v->setClippingToBounds(false);
    frame();
    // The layer is still drawn once, but no longer with a scissor.
    EXPECT_EQ(log, (std::vector<std::string>{"draw 1"}));
}
