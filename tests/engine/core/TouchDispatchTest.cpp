/*
 * Puts touches and keys into the input queue and checks which listeners hear of them and in what
 * order. Input is handed out during frame(), so each test queues something, runs a frame and
 * compares what the callbacks recorded. One-by-one listeners are asked from front to back, and
 * what onTouchBegan returns decides who hears the rest of that touch; all-at-once listeners
 * follow. Front and back come from global z, local z, the tree and the order of adding, the
 * reverse of the drawing order.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {
// A node with a one-by-one listener that logs what it gets.
struct Probe {
    Node* node = nullptr;
    // Bound to the node and dropped with it, so both pointers are good only while the node lives.
    // A test may swap a callback through it after registration.
    EventListenerTouchOneByOne* listener = nullptr;
};

// Adds a node at z with a listener on it. The name is copied into the callbacks, but log is held
// by reference and has to outlive any dispatch to them.
Probe addProbe(Node* parent, int z, const std::string& name, std::vector<std::string>& log, bool claim, bool swallow) {
    Probe p;
    p.node = Node::create();
    parent->addChild(p.node, z);
    p.listener = EventListenerTouchOneByOne::create();
    p.listener->setSwallowTouches(swallow);
    // The result is the claim: with false the probe logs "began" and hears neither the moves nor
    // the end of that touch.
    p.listener->onTouchBegan = [&log, name, claim](Touch*, Event*) { log.push_back(name + ":began"); return claim; };
    p.listener->onTouchMoved = [&log, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    p.listener->onTouchEnded = [&log, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(p.listener, p.node);
    return p;
}
}  // namespace

class TouchDispatchTest : public EngineFixture {
protected:
    // The three helpers only queue input, and nothing reaches a listener before the next frame().
    // The id ties a finger's moves and end to its start.
    void down(int id, float x, float y) { InputQueue::getInstance()->touchBegan(id, Vec2(x, y)); }
    void move(int id, float x, float y) { InputQueue::getInstance()->touchMoved(id, Vec2(x, y)); }
    void up(int id, float x, float y) { InputQueue::getInstance()->touchEnded(id, Vec2(x, y)); }
    std::vector<std::string> log;
};

TEST_F(TouchDispatchTest, FrontToBackThenAllAtOnceAndOnlyTheClaimerGetsMovesAndEnd) {
    // Added as z 1, 5, 3, so the expected front, middle, back can come only from sorting by z, not
    // from the order of adding.
    addProbe(scene, 1, "back", log, true, false);
    addProbe(scene, 5, "front", log, true, false);
    addProbe(scene, 3, "middle", log, false, false);
    auto* all = EventListenerTouchAllAtOnce::create();
    // The number of touches is part of the entry: "all:began1" is one call holding one touch. No
    // moved callback is set, which is why the move leaves no "all:" entry.
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { log.push_back("all:began" + std::to_string(t.size())); };
    all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { log.push_back("all:ended" + std::to_string(t.size())); };
    Node* holder = Node::create();
    scene->addChild(holder, 100);  // in front, but all-at-once comes after every one-by-one
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, holder);
    down(0, 10, 10);
    frame();
    move(0, 20, 20);
    frame();
    up(0, 20, 20);
    frame();
    std::vector<std::string> want = {"front:began", "middle:began", "back:began", "all:began1",
                                     "front:moved", "back:moved",   "front:ended", "back:ended", "all:ended1"};
    EXPECT_EQ(log, want);
}

TEST_F(TouchDispatchTest, SwallowingClaimerHidesTheTouchFromEveryoneBehind) {
    addProbe(scene, 1, "back", log, true, false);
    // Claims and swallows, so neither the probe behind it nor the all-at-once listener may hear of
    // the touch, not even of its end.
    addProbe(scene, 2, "front", log, true, true);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { log.push_back("all:began"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, scene);
    down(0, 1, 1);
    frame();
    up(0, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:ended"}));
}

TEST_F(TouchDispatchTest, EqualZKeepsInsertionOrderAndChildrenAreInFrontOfParents) {
    // Drawn from back to front these are childBehindFirst (z -1, behind its parent), first,
    // childOfFirst, second. Touches go through that list backwards.
    Probe a = addProbe(scene, 0, "first", log, false, false);
    addProbe(scene, 0, "second", log, false, false);
    addProbe(a.node, -1, "childBehindFirst", log, false, false);
    addProbe(a.node, 0, "childOfFirst", log, false, false);
    down(0, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"second:began", "childOfFirst:began", "first:began",
                                             "childBehindFirst:began"}));
}

TEST_F(TouchDispatchTest, GlobalZComesBeforeTheTreeOrder) {
    Probe raised = addProbe(scene, 0, "raised", log, false, false);
    addProbe(scene, 10, "front", log, false, false);
    // Set after both listeners were registered, so an order worked out at registration would be
    // wrong. Global 5 beats the other node's default of 0, though its local z is 10.
    raised.node->setGlobalZOrder(5);
    down(0, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"raised:began", "front:began"}));
}

// A subtree is drawn at its outermost global z, its children with it: they take touches so too,
// whatever global z of their own they carry.
TEST_F(TouchDispatchTest, ChildrenTakeTouchesAtTheGlobalZTheirSubtreeIsDrawnAt) {
    Probe low = addProbe(scene, 0, "low", log, false, false);
    Probe high = addProbe(scene, 0, "high", log, false, false);
    // From the back, the bands are plain at global 0, then low with lowChild at 100, then high
    // with highChild at 200. lowChild's own 1000 doesn't lift it over the 200 band, and plain's
    // local z of 5 counts only within global 0.
    low.node->setGlobalZOrder(100);
    high.node->setGlobalZOrder(200);
    Probe lowChild = addProbe(low.node, 0, "lowChild", log, false, false);
    lowChild.node->setGlobalZOrder(1000);  // drawn inside its parent's band all the same
    addProbe(high.node, 0, "highChild", log, false, false);
    addProbe(scene, 5, "plain", log, false, false);
    down(0, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"highChild:began", "high:began", "lowChild:began", "low:began",
                                             "plain:began"}));
}

TEST_F(TouchDispatchTest, RemovingAndDestroyingDuringDispatchIsSafe) {
    Probe back = addProbe(scene, 1, "back", log, true, false);
    Probe front = addProbe(scene, 2, "front", log, true, false);
    // the front listener removes the back node (and itself) while the touch is being dispatched
    front.listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front:began");
        // The back node is next in line for this very touch, so its listener has to be skipped
        // although it was registered when the dispatch began.
        back.node->removeFromParent();
        front.node->removeFromParent();
        Node* late = Node::create();
        scene->addChild(late);
        auto* l = EventListenerTouchOneByOne::create();
        // Registered in the middle of a dispatch, so it hears nothing of the current touch and
        // takes part from the next one.
        l->onTouchBegan = [&](Touch*, Event*) { log.push_back("late:began"); return false; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, late);
        // Claims the touch, yet no "ended" may follow: the listener went away with its node.
        return true;
    };
    down(0, 1, 1);
    frame();
    up(0, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"front:began"}));
    log.clear();
    // A new finger, so what was noted for finger 0 plays no part here.
    down(1, 1, 1);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"late:began"}));
}

TEST_F(TouchDispatchTest, FingersDownInOneFrameArriveAsOneAllAtOnceEvent) {
    std::vector<size_t> sizes;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { sizes.push_back(t.size()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, scene);
    // Two fingers queued before one frame make one call with two touches; the third, a frame
    // later, makes a call of its own with one.
    down(0, 1, 1);
    down(1, 50, 50);
    frame();
    down(2, 90, 90);
    frame();
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 1}));
}

TEST_F(TouchDispatchTest, NodesOutsideTheRunningSceneGetNoEvents) {
    Scene* other = Scene::create();
    // This scene is never run, so the test's reference keeps it and its listener alive while the
    // touch is dispatched.
    other->retain();
    addProbe(other, 0, "other", log, true, false);
    Probe off = addProbe(scene, 0, "removed", log, true, false);
    // Kept alive after its removal, so the listener still exists and has to stay silent because
    // its node is off stage, not because it was deleted.
    off.node->retain();
    off.node->removeFromParent();
    down(0, 1, 1);
    frame();
    EXPECT_TRUE(log.empty());
    off.node->release();  // listener dies with its node
    other->release();
    // Both probes' nodes are gone by now, one through its own release and one with its scene, and
    // each has to have taken its listener out of the dispatcher.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 0u);
}

TEST_F(TouchDispatchTest, MenuItemFiresOnlyWhenTheTouchEndsOnIt) {
    int hits = 0;
    auto* item = MenuItemImage::create("btn.png", "btn.png", [&](Ref*) { ++hits; });
    // The null pointer ends the variable list of items.
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2(200, 200));
    scene->addChild(menu);
    // placeholder picture is 100 x 100, centred on (200, 200)
    down(0, 240, 240);
    frame();
    up(0, 240, 240);
    frame();
    EXPECT_EQ(hits, 1);
    // Starts on the item as before, then drags off it: the point (240, 240) is 40 from the centre
    // and inside the half size of 50, while (400, 400) is far outside. The end there must not
    // fire.
    down(0, 240, 240);
    frame();
    move(0, 400, 400);
    frame();
    up(0, 400, 400);
    frame();
    EXPECT_EQ(hits, 1);
    // The item spans 150 to 250, so x = 260 misses it by 10 and this touch never presses it.
    down(0, 260, 200);
    frame();
    up(0, 260, 200);
    frame();
    EXPECT_EQ(hits, 1);
}

TEST_F(TouchDispatchTest, BackKeyIsCodeSixOnRelease) {
    std::vector<int> released;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) { released.push_back(int(c)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
    InputQueue::getInstance()->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
    frame();
    // The press alone must not reach onKeyReleased.
    EXPECT_TRUE(released.empty());
    InputQueue::getInstance()->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
    frame();
    // Compared as a plain number, so reordering the key enum would make this fail.
    EXPECT_EQ(released, std::vector<int>{6});
}
