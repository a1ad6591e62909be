/*
 * Tests the actor base class through two small actors, one that counts taps and one that speaks,
 * and then the falling snow and the two touch effects. The WidgetStage fixture supplies the
 * harness h, the scene's stage node and newStage(), which replaces the scene. Real touches go
 * through the harness, so claiming, counting moves and acting are checked together. Where an
 * object must be examined after it has left the stage, the test retains it first, checks that its
 * own reference is the last, and releases it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Ref.h"
#include "frame/ActorSprite.h"
#include "frame/snow.h"
#include "frame/touchEffect.h"
#include "frame/touchEffect2.h"
#include "frame/widgets/WidgetStage.h"

using namespace engine;

namespace {

// A picture actor with the tap-versus-drag rule (150 x 150 picture).
class TapActor : public ActorSprite {
public:
    static TapActor* gameWithName(const char* path) { return build<TapActor>(path); }
    bool createWithName(const char* path) { return initPicture(path); }
    // Starts the tap and decides whether the touch is claimed; when it returns false, neither
    // moves nor the end are delivered.
    bool onTouchBegan(Touch* t, Event*) override { return beginTap(t); }
    void onTouchMoved(Touch*, Event*) override { countMove(); }
    void onTouchEnded(Touch*, Event*) override {
        // Asked only when the finger lifts, after all moves of the touch have been counted.
        if (isTap()) ++acts;
    }
    int acts = 0;
};

// An LWF actor that speaks on every touch inside it.
class VoiceActor : public ActorSprite {
public:
    static VoiceActor* gameWithName(const char* path, int w, int h) { return build<VoiceActor>(path, w, h); }
    bool createWithName(const char* path, int w, int h) { return initMovie(path, w, h); }
    bool onTouchBegan(Touch* t, Event*) override {
        // Refusing the touch before playing keeps a tap beside the box silent.
        if (!containsTouchLocation(t)) return false;
        // spoken goes up before it is used, so the first touch plays hello_1. The second number is
        // the language: "hello_1_0" for language 0. The cast matches the unsigned counter to %d.
        playVoice("snd/voice/hello_%d_%d.mp3", int(++spoken), languageIndex());
        return true;
    }
    unsigned spoken = 0;
};

const char* const kPicture = "img/btn/touch.png";  // 150 x 150
const char* const kMovie = "lwf/index_snow01/index_snow01.lwf";

}  // namespace

using ActorSkeleton = WidgetStage;

// Both forms of the test answer on the picture as drawn, edges included, at any scale or flip.
TEST_F(ActorSkeleton, BothHitTestsCoverThePictureAsDrawnAtAnyScale) {
    // The picture is 150 wide, so its edge lies 75 * scale from a centred position: 37.5 at 0.5,
    // 60 at 0.8, 150 at 2. Flipped and squeezed to 0.7 it still reaches 75 sideways and 52.5 up
    // and down, so 52 hits and 53.5 misses. With the anchor at 0 it spans 0 to 75.
    struct Case {
        float sx, sy;
        Vec2 anchor;
        float dx, dy;  // from the actor's position, in window points
        bool hit;
    } cases[] = {
        {1.0f, 1.0f, {0.5f, 0.5f}, 75, 75, true},     {1.0f, 1.0f, {0.5f, 0.5f}, -75, -75, true},
        {1.0f, 1.0f, {0.5f, 0.5f}, 75.5f, 0, false},  {1.0f, 1.0f, {0.5f, 0.5f}, 0, -75.5f, false},
        // drawn 75 x 75: its corners hit, not a point past them
        {0.5f, 0.5f, {0.5f, 0.5f}, 37.5f, 37.5f, true}, {0.5f, 0.5f, {0.5f, 0.5f}, -37, 30, true},
        {0.5f, 0.5f, {0.5f, 0.5f}, 38.5f, 0, false},
        // the delivery truck's scale: 440 x 280 drawn from a 550 x 350 box hits near its corner
        {0.8f, 0.8f, {0.5f, 0.5f}, 59, -59, true},     {0.8f, 0.8f, {0.5f, 0.5f}, 61, 0, false},
        {2.0f, 2.0f, {0.5f, 0.5f}, 149, -149, true},   {2.0f, 2.0f, {0.5f, 0.5f}, 151, 0, false},
        {-1.0f, 0.7f, {0.5f, 0.5f}, -74, 52, true},    {-1.0f, 0.7f, {0.5f, 0.5f}, 0, 53.5f, false},
        // anchored at the bottom-left corner: the picture lies above and right of the position
        {0.5f, 0.5f, {0.0f, 0.0f}, 70, 70, true},      {0.5f, 0.5f, {0.0f, 0.0f}, -5, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << " x " << c.sy << " anchor " << c.anchor.x << " at ("
                                        << c.dx << ", " << c.dy << ")");
        TapActor* actor = TapActor::gameWithName(kPicture);
        ASSERT_NE(actor, nullptr);
        actor->setAnchorPoint(c.anchor);
        actor->setPosition(500, 400);
        actor->setScaleX(c.sx);
        actor->setScaleY(c.sy);
        stage->addChild(actor);
        h->frames(1);
        // Built by hand and given straight to the two tests, without passing through the touch
        // dispatch.
        Touch probe(0, Vec2(500 + c.dx, 400 + c.dy));
        EXPECT_EQ(actor->containsTouchLocation(&probe), c.hit);
        EXPECT_EQ(actor->containsTouchLocationInContent(&probe), c.hit);
        // The same point as a real tap, so the hit test and the touch handling have to agree.
        h->tap(500 + c.dx, 400 + c.dy);
        EXPECT_EQ(actor->acts, c.hit ? 1 : 0);
        // Cleared away so that the next row's tap finds just its own actor.
        actor->removeFromParent();
    }
}

// Up to three moves still make a tap, the fourth turns it into a drag. The number counts, not the
// distance: four moves here cover no more than 4 points.
TEST_F(ActorSkeleton, TapVersusDragCountsMoves) {
    struct Case {
        const char* what;
        Vec2 down;
        int moves;
        int acts;
    } cases[] = {
        {"a tap", {500, 400}, 0, 1},
        {"three moves", {500, 400}, 3, 1},
        {"four moves", {500, 400}, 4, 0},
        {"begins outside", {700, 400}, 1, 0},
    };
    TapActor* actor = TapActor::gameWithName(kPicture);
    actor->setPosition(500, 400);
    stage->addChild(actor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One actor serves all the rows, so the count starts again for each.
        actor->acts = 0;
        h->touchDown(1, c.down.x, c.down.y);
        h->frames(1);
        // the moves end inside the actor
        for (int i = 1; i <= c.moves; ++i) {
            h->touchMove(1, 500 + float(i), 400);
            h->frames(1);
        }
        h->touchUp(1, 500, 400);
        h->frames(1);
        EXPECT_EQ(actor->acts, c.acts);
        // A touch that begins at x = 700, outside the picture's 425 to 575, is not claimed, so
        // moveCount keeps the 4 of the row before and is not compared.
        if (c.down.x == 500) {
            EXPECT_EQ(actor->moveCount, c.moves);
        }
    }
}

TEST_F(ActorSkeleton, MovieVariantIsAnInvisibleBoxWithTheMovieAtItsTop) {
    VoiceActor* actor = VoiceActor::gameWithName(kMovie, 200, 120);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getContentSize().width, 200);
    EXPECT_EQ(actor->getContentSize().height, 120);
    EXPECT_EQ(actor->getOpacity(), 0);
    ASSERT_NE(actor->movie, nullptr);
    EXPECT_EQ(actor->movie->getParent(), actor);
    // 120 is the height of the box: y grows upwards, so this is its upper left corner.
    EXPECT_EQ(actor->movie->getPosition(), Vec2(0, 120));
    EXPECT_EQ(actor->moveCount, 0);
    EXPECT_EQ(actor->lastVoiceId, 0u);
}

TEST_F(ActorSkeleton, SecondVoiceStopsTheFirst) {
    VoiceActor* actor = VoiceActor::gameWithName(kMovie, 200, 120);
    actor->setPosition(500, 400);
    stage->addChild(actor);
    h->frames(1);
    EXPECT_EQ(actor->visibleSize.width, 1024);

    // A reference to the live list, so it can be cleared here and shows the calls of the later
    // taps.
    auto& calls = h->audio()->calls;
    calls.clear();
    h->tap(500, 400);
    ASSERT_EQ(calls.size(), 1u);  // the first voice stops nothing
    EXPECT_EQ(calls[0].op, "effect-play");
    EXPECT_EQ(calls[0].path, "snd/voice/hello_1_0.mp3");
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(calls[0].value, 1.0f);
    EXPECT_FLOAT_EQ(calls[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(calls[0].gain, 1.0f);
    // Copied as a number, since the list grows with the next tap and its elements may move.
    unsigned first = calls[0].id;
    EXPECT_EQ(actor->lastVoiceId, first);

    h->tap(500, 400);
    // One play from the first tap, then a stop and a play from the second. The stop has to come
    // first and name the first voice's id.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].op, "effect-stop");
    EXPECT_EQ(calls[1].id, first);
    EXPECT_EQ(calls[2].op, "effect-play");
    EXPECT_EQ(calls[2].path, "snd/voice/hello_2_0.mp3");
    EXPECT_EQ(actor->lastVoiceId, calls[2].id);
}

TEST_F(ActorSkeleton, LeavingTheStageStopsActionsAndCallbacks) {
    TapActor* actor = TapActor::gameWithName(kPicture);
    // Keeps the actor alive past its scene, so its state can still be read after newStage().
    actor->retain();
    stage->addChild(actor);
    // Lasts 5 s, so it is still running when the scene goes after two frames.
    actor->runAction(MoveBy::create(5, Vec2(100, 0)));
    int ticks = 0;
    // Holds a reference to the local counter, so the callback must not outlive this test. An
    // interval of 0 calls it every frame.
    actor->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    h->frames(2);
    EXPECT_GT(ticks, 0);
    newStage();  // the actor's scene is replaced
    EXPECT_EQ(actor->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(actor->isScheduled("tick"));
    EXPECT_FALSE(actor->isRunning());
    actor->release();
}

using Snow = WidgetStage;

// From 0 at 2 points a frame the flake needs 50 frames to reach -100, where it must remove itself
// and stop moving.
TEST_F(Snow, FallsTwoPointsAFrameAndLeavesAtMinus100) {
    snow* flake = snow::gameWithName(kMovie, 70, 70);
    ASSERT_NE(flake, nullptr);
    flake->retain();
    flake->setPosition(300, 0);
    stage->addChild(flake);
    h->frames(1);
    float y = flake->getPositionY();
    EXPECT_LT(y, 0);
    int frames = 0;
    // The limit of 200 ends the loop if the flake never leaves; the check for no parent then
    // fails.
    while (flake->getParent() && frames < 200) {
        h->frames(1);
        ++frames;
        // In the frame that removes it the flake has no parent any more, so its last position is
        // checked after the loop.
        if (flake->getParent()) {
            EXPECT_FLOAT_EQ(flake->getPositionY(), y - 2);
            EXPECT_GT(flake->getPositionY(), -100);
        }
        y = flake->getPositionY();
    }
    EXPECT_EQ(flake->getParent(), nullptr);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -100);  // removed in the frame it reached -100
    EXPECT_FALSE(flake->isRunning());
    h->frames(2);
    EXPECT_FLOAT_EQ(flake->getPositionY(), -100);  // and no longer updated
    // One reference is the test's own; a greater number would mean something still holds the
    // flake.
    EXPECT_EQ(flake->getReferenceCount(), 1u);
    flake->release();
}

TEST_F(Snow, FallsAt120PointsASecond) {
    snow* flake = snow::gameWithName(kMovie, 70, 70);
    flake->setPosition(300, 700);
    stage->addChild(flake);
    h->frames(1);
    float start = flake->getPositionY();
    h->step(1.0);
    // 60 frames of 2 points make 120. Starting at 700 it stays far above -100, so it is not
    // removed on the way.
    EXPECT_FLOAT_EQ(start - flake->getPositionY(), 120);
}

TEST_F(Snow, ClaimsTouchesWithoutHidingThem) {
    TapActor* under = TapActor::gameWithName(kPicture);
    under->setPosition(300, 400);
    stage->addChild(under, 0);
    snow* flake = snow::gameWithName(kMovie, 300, 300);
    flake->setAnchorPoint(Vec2(0.5f, 0.5f));
    flake->setPosition(300, 400);
    flake->unscheduleUpdate();  // hold it still over the actor
    // Order 5 puts the flake above the actor at 0, so the tap meets it first and reaches the actor
    // only if it is not swallowed.
    stage->addChild(flake, 5);
    h->tap(300, 400);
    EXPECT_EQ(under->acts, 1);
    ASSERT_NE(flake->touchListener(), nullptr);
    EXPECT_FALSE(flake->touchListener()->isSwallowTouches());
}

using TouchEffects = WidgetStage;

TEST_F(TouchEffects, BothPopsAreGoneAt045Seconds) {
    touchEffect* ring = touchEffect::gameWithName("img/dummy/touch.png");
    touchEffect2* single = touchEffect2::gameWithName("img/dummy/touch.png");
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(single, nullptr);
    // Both effects remove themselves, so they are retained to be examined afterwards.
    ring->retain();
    single->retain();
    EXPECT_FLOAT_EQ(ring->getScale(), 0.2f);
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_FLOAT_EQ(single->getScale(), 0.2f);
    EXPECT_EQ(single->getOpacity(), 0);
    ASSERT_EQ(ring->getChildrenCount(), 1u);
    Node* inner = ring->getChildren().front();
    EXPECT_EQ(inner->getPosition(), Vec2(30, 30));  // centre of the 60 x 60 picture
    EXPECT_FLOAT_EQ(inner->getScale(), 0.3f);
    stage->addChild(ring);
    stage->addChild(single);

    h->step(0.35);
    EXPECT_NEAR(ring->getScale(), 0.7f, 0.01f);
    // Growth from 0.2 to 0.9 over 0.4 s, taken at 0.35 s: (0.9 * 0.35 + 0.2 * 0.05) / 0.4 =
    // 0.8125. The tolerance allows for a frame's difference.
    EXPECT_NEAR(single->getScale(), 0.9f * 0.35f / 0.4f + 0.2f * 0.05f / 0.4f, 0.02f);
    EXPECT_GT(inner->getOpacity(), 0);
    h->step(0.08);  // 0.43 s: both still shown
    EXPECT_NE(ring->getParent(), nullptr);
    EXPECT_NE(single->getParent(), nullptr);
    EXPECT_EQ(inner->getParent(), ring);
    // Together with the check at 0.43 s this encloses the end at 0.45 s with 0.02 s on either
    // side, a little more than one frame.
    h->step(0.04);  // 0.47 s
    EXPECT_EQ(ring->getParent(), nullptr);
    EXPECT_EQ(single->getParent(), nullptr);
    EXPECT_EQ(inner->getParent(), ring);  // the ring went with the effect, before its own end
    EXPECT_EQ(stage->getChildrenCount(), 0u);
    EXPECT_EQ(ring->getReferenceCount(), 1u);
    EXPECT_EQ(single->getReferenceCount(), 1u);
    ring->release();
    single->release();
}

// The scene goes at 0.2 s, before the effects would end; a further 0.5 s passes the 0.45 s mark,
// where a removal still pending would act on an effect already off the stage.
TEST_F(TouchEffects, GoWithTheirSceneWhenItIsReplacedFirst) {
    touchEffect* ring = touchEffect::gameWithName("img/dummy/touch.png");
    touchEffect2* single = touchEffect2::gameWithName("img/dummy/touch.png");
    ring->retain();
    single->retain();
    stage->addChild(ring);
    stage->addChild(single);
    h->step(0.2);
    newStage();
    h->step(0.5);
    EXPECT_EQ(ring->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(single->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(ring->isRunning());
    EXPECT_EQ(ring->getReferenceCount(), 1u);  // only ours is left
    EXPECT_EQ(single->getReferenceCount(), 1u);
    ring->release();
    single->release();
}
