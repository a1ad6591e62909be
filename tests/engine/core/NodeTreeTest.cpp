/*
 * Checks the node tree and the director around it: coordinate conversion, child order, visibility,
 * scene changes, the paused loop, object lifetime and the visible size. The scene tests put layers
 * that log their own life cycle into scenes, hand those to replaceScene, step frames, and compare
 * the log with the exact expected order. A replacement is only queued by the call and carried out
 * by the next frame, so the frame count between calls is part of what is tested.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/Action.h"
#include "engine/director/Transition.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/texture/Texture2D.h"

using namespace engine;

class NodeTreeTest : public EngineFixture {};

TEST_F(NodeTreeTest, TransformsAndSpaceConversions) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(Vec2(300, 300));
    parent->setScale(2);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setPosition(Vec2(50, 20));
    parent->addChild(child);
    // parent's origin in the world: (300 - 100*2, 300 - 50*2)
    Vec2 w = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(w.x, 100 + 50 * 2);
    EXPECT_FLOAT_EQ(w.y, 200 + 20 * 2);
    Vec2 back = parent->convertToNodeSpace(Vec2(300, 300));
    EXPECT_FLOAT_EQ(back.x, 100);
    EXPECT_FLOAT_EQ(back.y, 50);
    // The AR variant measures from the anchor instead of the lower left corner. The parent's
    // position is where its anchor lies, so that world point becomes (0, 0), while the plain
    // conversion above gives half the size, (100, 50).
    Vec2 ar = parent->convertToNodeSpaceAR(Vec2(300, 300));
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);
    Rect bb = parent->getBoundingBox();
    // The box is in the coordinates of the node's parent and includes the scale: 200 x 2 = 400
    // wide, starting at 300 - 400 / 2 = 100.
    EXPECT_FLOAT_EQ(bb.size.width, 400);
    EXPECT_FLOAT_EQ(bb.origin.x, 100);
    parent->setRotation(90);  // clockwise: +x goes to -y
    // 10 units along x become 20 through the scale, and the clockwise quarter turn points them
    // down: 300 - 20 = 280.
    Vec2 r = parent->convertToWorldSpaceAR(Vec2(10, 0));
    EXPECT_NEAR(r.x, 300, 1e-3);
    EXPECT_NEAR(r.y, 280, 1e-3);
}

TEST_F(NodeTreeTest, ANodePlacedByItsCornerScalesAndRotatesAboutItsAnchor) {
    // A Layer is placed by its lower left corner but scales and turns about its centre, here (10 +
    // 100, 20 + 50) = (110, 70). In the third case the corner is (-100, -50) from the centre,
    // halved to (-50, -25), hence (60, 45). In the last, a point 100 to the right of the centre
    // ends 100 below it, at (110, -30).
    struct Case {
        float scale, rotation;
        Vec2 local, world;  // a point of a 200 x 100 layer at (10, 20), its anchor at its centre
    } cases[] = {
        {1, 0, Vec2(0, 0), Vec2(10, 20)},           // unscaled: origin at the position
        {0.5f, 0, Vec2(100, 50), Vec2(110, 70)},    // the centre stays put
        {0.5f, 0, Vec2(0, 0), Vec2(60, 45)},        // the corner moves in toward it
        {0.8f, 0, Vec2(150, 30), Vec2(150, 54)},    // 110 + 0.8*50, 70 - 0.8*20
        {1, 90, Vec2(200, 50), Vec2(110, -30)},     // clockwise about the centre
    };
    for (const Case& c : cases) {
        Layer* layer = Layer::create();
        layer->setContentSize(Size(200, 100));
        layer->setPosition(10, 20);
        layer->setScale(c.scale);
        layer->setRotation(c.rotation);
        scene->addChild(layer);
        const Vec2 w = layer->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.scale << " " << c.rotation;
        EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.scale << " " << c.rotation;
        // The way back must undo the same scale and turn, so each case also checks the inverse.
        const Vec2 back = layer->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
        layer->removeFromParent();
    }
}

TEST_F(NodeTreeTest, ZOrderThenInsertionOrderAndTagsNames) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // The second argument is the z order, the third a tag or a name. b goes first with -1; a and c
    // share 2 and keep the order in which they were added.
    p->addChild(a, 2, 7);
    p->addChild(b, -1, "bee");
    p->addChild(c, 2);
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, a, c}));
    p->reorderChild(a, 2);  // a re-inserted after c
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, c, a}));
    EXPECT_EQ(p->getChildByTag(7), a);
    EXPECT_EQ(p->getChildByName("bee"), b);
}

TEST_F(NodeTreeTest, OpacityCascadesOnlyWhenAsked) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    p->setOpacity(0);
    // Opacity is inherited only when the parent has cascading switched on, so the child still
    // shows at 255 below a parent with opacity 0.
    EXPECT_EQ(c->getDisplayedOpacity(), 255);  // an invisible touch box keeps its movie visible
    p->setCascadeOpacityEnabled(true);
    EXPECT_EQ(c->getDisplayedOpacity(), 0);
}

TEST_F(NodeTreeTest, VisibleOnStageNeedsTheStageAndEveryAncestorShown) {
    Node* outer = Node::create();
    Node* inner = Node::create();
    outer->addChild(inner);
    EXPECT_FALSE(inner->isVisibleOnStage());  // not on the stage yet
    scene->addChild(outer);
    EXPECT_TRUE(inner->isVisibleOnStage());
    outer->setVisible(false);
    EXPECT_FALSE(inner->isVisibleOnStage());
    // Hiding works downwards only: a hidden outer hides inner too, while hiding inner alone leaves
    // outer visible.
    EXPECT_FALSE(outer->isVisibleOnStage());
    outer->setVisible(true);
    inner->setVisible(false);
    EXPECT_FALSE(inner->isVisibleOnStage());
    EXPECT_TRUE(outer->isVisibleOnStage());
}

TEST_F(NodeTreeTest, SpriteTakesItsPictureSizeAndTextureRect) {
    // A missing file still yields a sprite, backed by a placeholder texture.
    Sprite* s = Sprite::create("img/none/missing_picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(100, 100));  // missing pictures are 100 x 100 cards
    // The content size follows the texture rectangle, so later layout sees 40 x 30 and not the
    // whole picture.
    s->setTextureRect(Rect(0, 0, 40, 30));
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
}

namespace {
// Points at a vector local to the running test, and null means no recording. A test must set it
// back to null before that vector goes away, because a layer destroyed later would still write to
// it.
std::vector<std::string>* g_events = nullptr;

// Logs its life cycle as "name:event". The stage hooks do not call the base class, yet the tests
// find such layers running, so the running state must not depend on an override calling up.
class TrackLayer : public Layer {
public:
    static TrackLayer* make(const std::string& n) {
        // Follows the usual create pattern: the new object's first reference is handed to the
        // autorelease pool, so only the scene it is added to keeps it beyond the frame.
        auto* l = new TrackLayer();
        l->name = n;
        l->init();
        l->autorelease();
        return l;
    }
    ~TrackLayer() override { note("dtor"); }
    void onEnter() override { note("enter"); }
    void onEnterTransitionDidFinish() override { note("entered"); }
    void onExit() override { note("exit"); }  // skips the base on purpose
    void note(const char* what) {
        if (g_events) g_events->push_back(name + ":" + what);
    }
    std::string name;
};

Scene* sceneWith(Layer* l) {
    Scene* s = Scene::create();
    s->addChild(l);
    return s;
}
}  // namespace

TEST_F(NodeTreeTest, ReplaceTakesEffectNextFrameOldSceneExitsAndDiesBeforeTheNewEnters) {
    std::vector<std::string> ev;
    g_events = &ev;
    Director* d = Director::getInstance();
    d->replaceScene(sceneWith(TrackLayer::make("A")));
    frame();
    // Drops A's own enter events, so the log below covers only the change from A to B.
    ev.clear();
    auto* b = TrackLayer::make("B");
    Scene* sb = sceneWith(b);
    d->replaceScene(sb);
    // The call must touch neither scene; the work waits for the next frame.
    EXPECT_TRUE(ev.empty());
    frame();
    // A is destroyed before B enters because only the old scene still holds it, the pool having
    // let go of it at the end of the earlier frame.
    EXPECT_EQ(ev, (std::vector<std::string>{"A:exit", "A:dtor", "B:enter", "B:entered"}));
    EXPECT_EQ(d->getRunningScene(), sb);
    EXPECT_TRUE(b->isRunning());
    // Recording stops before the swap to an empty scene, so B is taken down without writing to ev.
    g_events = nullptr;
    d->replaceScene(Scene::create());
    frame();
}

TEST_F(NodeTreeTest, FadeTransitionThroughColourTakesItsDurationAndEntersTheNewSceneOnce) {
    std::vector<std::string> ev;
    g_events = &ev;
    Director* d = Director::getInstance();
    auto* c = TrackLayer::make("C");
    Scene* target = sceneWith(c);
    auto* t = TransitionFade::create(1.0f, target, Color3B::WHITE);
    d->replaceScene(t);
    frame();
    // The transition is a scene itself and runs in the target's place during the fade. The
    // target's layer has entered by then, but "entered" comes only when the fade is over.
    EXPECT_EQ(d->getRunningScene(), t);
    EXPECT_EQ(ev, (std::vector<std::string>{"C:enter"}));
    frame(29);
    // After 30 of 60 frames the fade is at its midpoint, where the veil is nearly opaque and hides
    // the change of scenes.
    EXPECT_GT(t->getVeilOpacity(), 240);
    EXPECT_EQ(t->getFadeColor(), Color3B::WHITE);
    // This brings the total to 62 frames, just past the 60 that the fade takes.
    frame(32);
    EXPECT_EQ(d->getRunningScene(), target);
    EXPECT_EQ(ev, (std::vector<std::string>{"C:enter", "C:entered"}));
    g_events = nullptr;
    d->replaceScene(Scene::create());
    frame();
}

TEST_F(NodeTreeTest, AFadeReplacedBeforeItEndsTakesItsIncomingSceneOffTheStage) {
    std::vector<std::string> ev;
    g_events = &ev;
    Director* d = Director::getInstance();
    auto* c = TrackLayer::make("C");
    d->replaceScene(TransitionFade::create(1.0f, sceneWith(c), Color3B::BLACK));
    // Ten frames are well short of the 60-frame fade, so C is on stage inside the transition when
    // D replaces it.
    frame(10);
    EXPECT_TRUE(c->isRunning());
    d->replaceScene(sceneWith(TrackLayer::make("D")));
    frame();
    // C must leave properly although its fade never finished, so there is an exit but no
    // "C:entered". It is also destroyed before D enters.
    EXPECT_EQ(ev, (std::vector<std::string>{"C:enter", "C:exit", "C:dtor", "D:enter", "D:entered"}));
    g_events = nullptr;
    d->replaceScene(Scene::create());
    frame();
}

TEST_F(NodeTreeTest, ASceneReplacedBeforeItTookTheStageGoesWithItsActions) {
    std::vector<std::string> ev;
    g_events = &ev;
    Director* d = Director::getInstance();
    auto* e = TrackLayer::make("E");
    e->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([]() {})));  // holds its target
    d->replaceScene(sceneWith(e));
    // This second call comes before any frame has run, so it displaces E's scene while that is
    // still waiting. The action on E must be dropped as well, or its reference would keep E alive
    // and no destructor would be logged.
    d->replaceScene(sceneWith(TrackLayer::make("F")));
    frame();
    // E dies last because it was autoreleased during this same frame, and the pool lets go only at
    // the frame's end, after F has entered.
    EXPECT_EQ(ev, (std::vector<std::string>{"F:enter", "F:entered", "E:dtor"}));  // E never entered
    g_events = nullptr;
    d->replaceScene(Scene::create());
    frame();
}

TEST_F(NodeTreeTest, StoppedFrameLoopRunsNothingButStillTakesInput) {
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    // An interval of 0 means once per frame, so ticks counts the frames in which the scheduler
    // ran.
    n->schedule([&](float) { ++ticks; }, 0, "t");
    int keys = 0;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
    Director::getInstance()->stopAnimation();
    frame(10);
    EXPECT_EQ(ticks, 0);
    // The key is only queued here. The following frame() delivers it through the input hook, which
    // must therefore run even while the animation is stopped.
    InputQueue::getInstance()->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
    frame();
    EXPECT_EQ(keys, 1);  // a paused game's popup button still answers
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->startAnimation();
    frame(10);
    // Ten frames give exactly ten ticks: the frames that passed while stopped are not made up for.
    EXPECT_EQ(ticks, 10);
}

TEST_F(NodeTreeTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Node* n = Node::create();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(n));
    n->retain();
    frame();
    // A new node's one reference belongs to the pool and retain() makes it 2. The end of the frame
    // takes the pool's share, so 1 is left and the release below destroys the node.
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

TEST_F(NodeTreeTest, VisibleSizeFollowsTheFrameUnderFixedHeight) {
    GLView* v = Director::getInstance()->getOpenGLView();
    // With a fixed height the visible height stays 768 and the width follows the frame's shape:
    // 1366 at 1366 x 768, 2732 x 768 / 1536 = 1366 at double the pixels, and 800 x 768 / 600 =
    // 1024 at 4:3.
    v->setFrameSize(1366, 768);
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().width, 1366);
    v->setFrameSize(2732, 1536);
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().width, 1366);
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().height, 768);
    v->setFrameSize(800, 600);
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().width, 1024);
}
