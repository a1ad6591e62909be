/*
 * Runs actions and scheduled callbacks on nodes of the fixture's scene and checks where the nodes
 * end up and on which frame the callbacks fire. A test attaches its nodes, starts the actions,
 * advances time with frame() and then reads the result. Durations turn into frame counts at 60
 * frames a second, so 0.1 s is 6 frames. The later tests change the set of running actions from
 * inside a callback, where the order in which actions were started decides who still gets a step.
 */
#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/Action.h"
#include "engine/node/Sprite.h"
#include "engine/texture/SpriteFrame.h"

using namespace engine;

class ActionsTest : public EngineFixture {};

TEST_F(ActionsTest, IntervalActionsLandExactlyOnTheirEndValues) {
    Node* n = Node::create();
    scene->addChild(n);
    // Neither 0.1 nor 0.3 has an exact float value, so start plus distance could miss the target
    // by a rounding error. The checks below use plain equality, which means the last step has to
    // land on the end value itself.
    n->setPosition(Vec2(0.1f, 0.3f));
    n->runAction(Spawn::create(MoveTo::create(0.7f, Vec2(333.3f, -12.7f)), ScaleTo::create(0.3f, 0.37f),
                               RotateBy::create(0.9f, 33.3f), FadeTo::create(0.5f, 77)));
    // 60 frames are 1 s, past the longest part (0.9 s). The shorter parts have to hold their end
    // values while the others go on, and the whole Spawn has to be gone from the node afterwards.
    frame(60);
    EXPECT_EQ(n->getPosition(), Vec2(333.3f, -12.7f));
    EXPECT_EQ(n->getScaleX(), 0.37f);
    EXPECT_EQ(n->getRotation(), 33.3f);
    EXPECT_EQ(n->getOpacity(), 77);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EasedActionsEndOnTargetAndBackOutOvershoots) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(EaseBackOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    Node* b = Node::create();
    scene->addChild(b);
    b->runAction(EaseBounceOut::create(MoveBy::create(0.8f, Vec2(0, -500))));
    Node* e = Node::create();
    scene->addChild(e);
    e->runAction(EaseIn::create(MoveBy::create(0.2f, Vec2(-1024, 0)), 0.3f));
    float maxX = 0;
    // 70 frames outlast the 1 s move. The peak is gathered frame by frame because the overshoot is
    // over by the time the final position is read.
    for (int i = 0; i < 70; ++i) {
        frame();
        maxX = std::max(maxX, n->getPositionX());
    }
    EXPECT_GT(maxX, 100.0f);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
    EXPECT_EQ(b->getPosition(), Vec2(0, -500));
    EXPECT_EQ(e->getPosition(), Vec2(-1024, 0));
}

TEST_F(ActionsTest, DelayThenCallFiresOnTimeAndZeroDelayOnNextFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    int zeroAt = -1, delayedAt = -1, frameNo = 0;
    // The callbacks read frameNo by reference, so they record the frame they are called in, not
    // the value at the time they were made.
    n->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&]() { zeroAt = frameNo; })));
    n->runAction(Sequence::create(DelayTime::create(3.5f), CallFunc::create([&]() { delayedAt = frameNo; })));
    EXPECT_EQ(zeroAt, -1);  // nothing runs inside runAction
    // The loop has to count with the captured variable; one declared in the loop header would hide
    // it from the callbacks.
    for (frameNo = 1; frameNo <= 300; ++frameNo) frame();
    EXPECT_EQ(zeroAt, 1);
    EXPECT_EQ(delayedAt, 210);  // 3.5 s at 60 frames a second
}

TEST_F(ActionsTest, ActionStartedDuringAFrameFirstStepsOnTheNext) {
    // b already has an action, so it comes after a in this frame's round of actions
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int frameNo = 0, startedAt = -1, zeroAt = -1, delayedAt = -1;
    // 0.1 s is 6 frames, so this callback runs in frame 6 and gives b two new actions in the
    // middle of that round.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&]() {
        startedAt = frameNo;
        b->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&]() { zeroAt = frameNo; })));
        b->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&]() { delayedAt = frameNo; })));
    })));
    // Keeps b in the round from the first frame on, behind a, so b's turn is still to come when
    // the callback adds to it.
    b->runAction(MoveBy::create(10, Vec2(1, 0)));
    for (frameNo = 1; frameNo <= 60; ++frameNo) frame();
    ASSERT_EQ(startedAt, 6);
    // The zero delay fires in frame 7 and the half second in frame 36 (6 + 30): the frame in which
    // an action is started gives it no time.
    EXPECT_EQ(zeroAt, startedAt + 1);
    EXPECT_EQ(delayedAt, startedAt + 30);
}

TEST_F(ActionsTest, MovesRunningTogetherAddUp) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.0f, Vec2(0, -300)));  // a fall
    // One sway takes 0.5 s, so 60 frames hold two whole ones and x is back at 0. Each move has to
    // add its own share to the position; writing an absolute one would wipe out the fall.
    n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.25f, Vec2(50, 0)),
                                                        MoveBy::create(0.25f, Vec2(-50, 0)))));  // a sway
    frame(60);
    // Shares added up over many frames collect rounding, so these checks allow a small error where
    // the lone move below must be exact.
    EXPECT_NEAR(n->getPositionY(), -300, 1e-3);
    EXPECT_NEAR(n->getPositionX(), 0, 1e-3);
    Node* m = Node::create();
    scene->addChild(m);
    m->runAction(MoveTo::create(0.5f, Vec2(100, 100)));
    frame(30);
    EXPECT_EQ(m->getPosition(), Vec2(100, 100));  // alone, a move lands exactly
}

TEST_F(ActionsTest, SequenceRepeatAndReverse) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // Three passes of 0.1 s need 18 frames, so 30 leave room to show that no fourth pass starts.
    n->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)),
                                                 CallFunc::create([&]() { ++calls; })), 3));
    frame(30);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    auto* fwd = MoveBy::create(0.1f, Vec2(5, 7));
    // The reverse moves by (-5, -7), so after 0.2 s, or 12 frames, the node is back at (30, 0).
    n->runAction(Sequence::create(fwd, fwd->reverse()));
    frame(20);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    EXPECT_FLOAT_EQ(n->getPositionY(), 0);
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndRemoveSelfDetaches) {
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&]() { ++ticks; }))));
    frame(120);
    // The callback is due at frames 30, 60, 90 and 120, the last of them on the final frame, so
    // time lost at a restart would give 3.
    EXPECT_EQ(ticks, 4);
    Node* child = Node::create();
    scene->addChild(child);
    child->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    frame(7);
    // The child that is left is n, whose endless action is still running.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionsTest, ActionsAndTimersOfANodeOffStageDoNotRun) {
    Node* off = Node::create();
    // Off stage the test's own reference is what keeps the node alive over the frames below; the
    // release at the end gives it back.
    off->retain();
    int timer = 0, called = 0;
    off->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&]() { ++called; })));
    // An interval of 0 asks for a call on every frame.
    off->schedule([&](float) { ++timer; }, 0, "t");
    frame(30);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(timer, 0);
    scene->addChild(off);  // on stage: both start
    frame(10);
    EXPECT_EQ(called, 1);
    EXPECT_GT(timer, 0);
    // False keeps the action and the timer attached, so a steady count shows that they are held
    // up, not deleted.
    off->removeFromParentAndCleanup(false);  // off stage again without clean-up: paused
    int before = timer;
    frame(10);
    EXPECT_EQ(timer, before);
    off->release();
}

TEST_F(ActionsTest, CallbackThatDestroysItsNodeIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    // Fires in the third frame. The sequence still has a move to come and the node has a second
    // action running, so both are cut off while actions are being stepped. After that n may be
    // freed, and the test looks only at the scene.
    n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([n]() { n->removeFromParent(); }),
                                  MoveBy::create(1, Vec2(1, 1))));
    n->runAction(MoveBy::create(1, Vec2(5, 5)));
    frame(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, AStepThatRemovesOrPausesLaterActionsStopsThemInTheSameRound) {
    // Counts its steps, stopped or not.
    struct Counting : Action {
        int steps = 0;
        // Never done, so steps stops growing only when the action is removed, its node goes or the
        // node is paused.
        bool isDone() const override { return false; }
        void step(float) override { ++steps; }
    };
    struct Watched : Node {
        // Points to a flag outside the node, so it can be read once the node is gone. It has to be
        // set before the node dies, as the destructor writes through it unchecked.
        bool* freed = nullptr;
        ~Watched() override { *freed = true; }
    };
    auto counting = [](Node* n) {
        auto* a = new Counting();
        a->autorelease();
        a->retain();  // read after it is removed
        n->runAction(a);
        return a;
    };
    // a's step, first in the round, removes b's counter, frees c with its counter and pauses d
    bool cFreed = false;
    Node* a = Node::create();
    Node* b = Node::create();
    auto* c = new Watched();
    c->freed = &cFreed;
    c->autorelease();
    Node* d = Node::create();
    for (Node* n : {a, b, static_cast<Node*>(c), d}) scene->addChild(n);
    Counting* bRemoved = nullptr;
    // Started before the counters, so a comes first in the round. bRemoved is captured by
    // reference: it is still null here and is filled in below, before the first frame runs.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&]() {
        b->stopAction(bRemoved);
        c->removeFromParent();
        d->pause();
    })));
    bRemoved = counting(b);
    Counting* bKept = counting(b);
    Counting* cCounter = counting(c);
    Counting* dCounter = counting(d);
    // Three frames are 0.05 s, short of the 0.1 s delay, so c must still be there.
    frame(3);
    ASSERT_FALSE(cFreed);
    // Stops right after the frame that freed c, so the counts below belong to that round; the
    // limit of 30 ends the loop if c never goes.
    for (int i = 0; i < 30 && !cFreed; ++i) frame();  // c goes by the end of that frame
    ASSERT_TRUE(cFreed);
    // in that very round the removed, freed and paused did not step; b's other action did
    const int steps = bKept->steps;
    // With the callback in frame 6, bKept has 6 steps and the three stopped counters have 5 each.
    EXPECT_EQ(bRemoved->steps, steps - 1);
    EXPECT_EQ(cCounter->steps, steps - 1);
    EXPECT_EQ(dCounter->steps, steps - 1);
    frame(10);
    EXPECT_EQ(bKept->steps, steps + 10);
    EXPECT_EQ(bRemoved->steps, steps - 1);
    EXPECT_EQ(dCounter->steps, steps - 1);
    EXPECT_EQ(cCounter->steps, steps - 1);
    for (Counting* k : {bRemoved, bKept, cCounter, dCounter}) k->release();
}

TEST_F(ActionsTest, SchedulerIntervalsRepeatAndUnscheduleAll) {
    Node* n = Node::create();
    scene->addChild(n);
    int every = 0, once = 0;
    n->schedule([&](float) { ++every; }, 0.25f, "every");
    n->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    frame(60);
    EXPECT_EQ(every, 4);
    EXPECT_EQ(once, 1);
    // Four calls in the first second, then none in the next: the count has to stay at 4.
    n->unscheduleAllCallbacks();
    frame(60);
    EXPECT_EQ(every, 4);
}

TEST_F(ActionsTest, FrameAnimationShowsEachFrameInTurn) {
    Sprite* s = Sprite::create();
    scene->addChild(s);
    std::vector<SpriteFrame*> frames;
    // frames are made from cached textures; any path gives a placeholder texture
    for (const char* p : {"a.png", "b.png", "c.png"}) {
        frames.push_back(SpriteFrame::createWithFile(p));
        // The frames are compared many frames after they were made, so the test holds its own
        // reference to each until the end.
        frames.back()->retain();
    }
    Animation* anim = Animation::createWithSpriteFrames(frames, 0.1f);
    anim->retain();  // used again after the first run has let it go
    s->runAction(Animate::create(anim));
    // Each picture lasts 0.1 s, or 6 frames: frame 1 shows the first and frame 7 the second. By
    // frame 27 the 0.3 s are over and the last one stays up.
    frame(1);
    EXPECT_TRUE(s->isFrameDisplayed(frames[0]));
    frame(6);
    EXPECT_TRUE(s->isFrameDisplayed(frames[1]));
    frame(20);
    EXPECT_TRUE(s->isFrameDisplayed(frames[2]));
    s->runAction(Animate::create(anim)->reverse());
    frame(1);
    EXPECT_TRUE(s->isFrameDisplayed(frames[2]));
    // 13 frames into the reversed run are about 0.22 s, past two pictures, so the third in line,
    // frames[0], is showing.
    frame(12);
    EXPECT_TRUE(s->isFrameDisplayed(frames[0]));
    anim->release();
    for (SpriteFrame* f : frames) f->release();
}
