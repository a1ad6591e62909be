/*
 * Checks the loading popup, both through Management and on its own, and the ActivityIndicator that
 * spins inside it. The tests enter a probe scene, show or start something, advance frames, then
 * read the node tree, the touches that reached the probe and the log lines. Management holds a
 * bare pointer to the one popup shown, so much of the checking is about that pointer becoming null
 * however the popup goes away. Destruction is seen through the destructor's log line, usually
 * after one more frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/texture/SpriteFrame.h"
#include "frame/ActivityIndicator.h"
#include "frame/Management.h"
#include "frame/popup_loading.h"
#include "frame/popups/PopupTestSupport.h"

using namespace engine;
using namespace popuptest;

namespace {

Management* mgmt() { return Management::sharedManagement(); }

// Numbers start at 1; the spin test uses pictures 1 to 11.
SpriteFrame* frame(int n) {
    return SpriteFrameCache::getInstance()->getSpriteFrameByName("activityindicator_" + std::to_string(n) + ".gif");
}

}  // namespace

TEST(LoadingPopup, ShowingTwiceShowsOneAndDeletingTakesItAway) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    Size win = Director::getInstance()->getWinSize();
    // Clears what entering the scene logged, so the counts below cover the two show calls only.
    h.clearRecords();
    mgmt()->showLoadingPopup("loading");
    popup_loading* kept = mgmt()->loadingPopup;
    ASSERT_NE(kept, nullptr);
    mgmt()->showLoadingPopup("again");
    EXPECT_EQ(mgmt()->loadingPopup, kept);
    EXPECT_EQ(countOnScene<popup_loading>(), 1);
    // The second call logs its line too, although it keeps the popup already there and its message
    // changes nothing.
    EXPECT_EQ(countLines(h, "Management::showLoadingPopup()"), 2);

    // a spinning indicator at the window's centre, over everything, taking every touch
    auto indicators = findAll<ActivityIndicator>(kept);
    ASSERT_EQ(indicators.size(), 1u);
    EXPECT_EQ(indicators[0]->getLocalZOrder(), 100);
    EXPECT_TRUE(indicators[0]->isAnimating());
    EXPECT_EQ(indicators[0]->getSpinner()->getPosition(), Vec2(win.width / 2, win.height / 2));
    h.tap(5, 5);
    h.tap(win.width / 2, win.height / 2);
    EXPECT_EQ(probe->reached(), 0);

    h.clearRecords();
    mgmt()->deleteLoadingPopup();
    EXPECT_EQ(mgmt()->loadingPopup, nullptr);
    EXPECT_EQ(countOnScene<popup_loading>(), 0);
    // A dismissed popup leaves the scene at once, but the test gives it a frame to be destroyed
    // before it compares the log.
    h.frames(1);
    EXPECT_EQ(h.logLines(), (std::vector<std::string>{"Management::deleteLoadingPopup()", "popup_loading::dismiss()",
                                                      "popup_loading::~popup_loading()"}));

    // with none shown, only the log line
    h.clearRecords();
    mgmt()->deleteLoadingPopup();
    h.frames(1);
    EXPECT_EQ(h.logLines(), std::vector<std::string>{"Management::deleteLoadingPopup()"});
}

// Here the popup is never deleted by its owner; it dies with the scene that holds it. If the
// manager kept its pointer, the next delete or show would touch a destroyed object.
TEST(LoadingPopup, APopupGoneWithItsSceneIsForgotten) {
    GameHarness h;
    enterProbe(h);
    mgmt()->showLoadingPopup("");
    ASSERT_NE(mgmt()->loadingPopup, nullptr);
    h.step(0.5);
    h.clearRecords();
    Director::getInstance()->replaceScene(LoadingScene<PopupProbeLayer>::scene());
    h.frames(1);
    EXPECT_TRUE(h.logged("popup_loading::~popup_loading()"));
    EXPECT_EQ(mgmt()->loadingPopup, nullptr);
    ASSERT_TRUE(h.runUntilScene("PopupProbeLayer", 3));

    // deleting now is safe and does nothing but log; showing shows a new one on the new scene
    h.clearRecords();
    mgmt()->deleteLoadingPopup();
    EXPECT_EQ(h.logLines(), std::vector<std::string>{"Management::deleteLoadingPopup()"});
    mgmt()->showLoadingPopup("");
    ASSERT_NE(mgmt()->loadingPopup, nullptr);
    EXPECT_EQ(countOnScene<popup_loading>(), 1);
    mgmt()->deleteLoadingPopup();
    h.frames(1);
    // The records were cleared after the first popup had died, so this one line belongs to the
    // second popup.
    EXPECT_EQ(countLines(h, "popup_loading::~popup_loading()"), 1);
}

TEST(LoadingPopup, AShowThatComesAfterItsSceneWentLeavesNothingBehind) {
    GameHarness h;
    enterProbe(h);
    auto* late = popup_loading::create();  // kept scene: the probe
    Director::getInstance()->replaceScene(PopupProbeLayer::createScene());
    ASSERT_TRUE(h.runUntilScene("PopupProbeLayer", 3));
    // Extra frames make sure the scene the popup was created for is gone before it is shown.
    h.frames(2);
    h.clearRecords();
    // The popup has had no parent during all these frames and is still used here, so the test
    // relies on an unshown popup outliving the frame it was created in. Showing it must then
    // release it, not put it on the new scene.
    late->show();
    h.frames(1);
    EXPECT_EQ(countOnScene<popup_loading>(), 0);
    EXPECT_TRUE(h.logged("popup_loading::~popup_loading()"));
}

TEST(ActivityIndicator, SpinsItsElevenFramesAndHidesWhenStopped) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    Size win = Director::getInstance()->getWinSize();
    ActivityIndicator* ind = ActivityIndicator::create();
    ASSERT_NE(ind, nullptr);
    Sprite* spinner = ind->getSpinner();
    EXPECT_EQ(spinner->getPosition(), Vec2(win.width / 2, win.height / 2 - 100));
    EXPECT_TRUE(ind->getHidesWhenStopped());
    EXPECT_FALSE(ind->isAnimating());
    EXPECT_TRUE(spinner->isVisible());  // only joining a parent hides it
    probe->addChild(ind);
    EXPECT_FALSE(spinner->isVisible());  // added before it was started
    ind->setPosition(Vec2(300, 200));
    EXPECT_EQ(spinner->getPosition(), Vec2(300, 200));
    EXPECT_EQ(ind->getPosition(), Vec2::ZERO);  // the spinner moves, not the indicator

    ind->startAnimating();
    ind->startAnimating();
    EXPECT_TRUE(spinner->isVisible());
    // Two starts must leave one action; a second one would change pictures along with the first
    // and disturb the timeline.
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
    // 0.1 s a frame, 1.1 s a turn
    struct At {
        int frames;
        int shown;
    } timeline[] = {{3, 1}, {6, 2}, {48, 10}, {6, 11}, {6, 1}, {6, 2}};  // at 0.05, 0.15, 0.95, 1.05, 1.15, 1.25 s
    // Frames last 1/60 s, and the counts add up: 3, 9, 57, 63, 69, 75. At 69 frames, 1.15 s, one
    // turn of 1.1 s is over and 0.05 s of the next has passed, so picture 1 is back. Each sample
    // falls in the middle of a picture's 0.1 s, away from the change.
    for (const At& at : timeline) {
        h.frames(at.frames);
        EXPECT_TRUE(spinner->isFrameDisplayed(frame(at.shown))) << at.shown;
    }

    ind->stopAnimating();
    EXPECT_FALSE(ind->isAnimating());
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 0u);
    ind->stopAnimating();  // already stopped: nothing changes
    EXPECT_FALSE(spinner->isVisible());

    // not hiding: a stopped spinner stays on the frame it had reached
    ind->setHidesWhenStopped(false);
    ind->startAnimating();
    // 14 frames are about 0.23 s, which is in the third picture's time, so the new start begins
    // again from picture 1.
    h.frames(14);
    ind->stopAnimating();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isFrameDisplayed(frame(3)));
    // Half a second more would show other pictures if the action were still running.
    h.frames(30);
    EXPECT_TRUE(spinner->isFrameDisplayed(frame(3)));
}

namespace {

// An indicator before its init has made the spinner.
class BareIndicator : public ActivityIndicator {
public:
    // Only the constructor runs, without init, so the spinner stays null.
    static BareIndicator* make() {
        auto* b = new BareIndicator();
        b->autorelease();
        return b;
    }
};

}  // namespace

TEST(ActivityIndicator, PositionAndParentBeforeTheSpinnerExistsAreSafe) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    BareIndicator* bare = BareIndicator::make();
    EXPECT_EQ(bare->getSpinner(), nullptr);
    bare->setPosition(Vec2(10, 20));
    bare->setPosition(30, 40);
    // Calls the hook directly with a parent and with null, the two cases in which it could reach
    // for the missing spinner.
    bare->setParent(probe);
    bare->setParent(nullptr);
    bare->startAnimating();
    bare->stopAnimating();
    // Joining the probe before a frame runs keeps the autoreleased node alive for the checks
    // below.
    probe->addChild(bare);
    h.frames(2);
    EXPECT_EQ(bare->getSpinner(), nullptr);
    EXPECT_EQ(bare->getPosition(), Vec2::ZERO);
}
