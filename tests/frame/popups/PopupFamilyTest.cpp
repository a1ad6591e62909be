/*
 * Checks the popups against real touches, frames and log lines. A table with one row per popup
 * kind says how to show it, what it should look like and how it closes; the PopupFamily tests run
 * rows of that table, or a few chosen popups, through the rules they share. The later tests take
 * single kinds and check their buttons, delegates, timing and pictures. enterProbe puts a scene
 * with a touch-counting layer underneath, which shows whether a touch got past the popup. A closed
 * popup's pointer is no longer usable, so its end is read from the destructor's log line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Layer.h"
#include "engine/storage/UserDefault.h"
#include "engine/texture/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "frame/Management.h"
#include "frame/popup_alert.h"
#include "frame/popup_applink.h"
#include "frame/popup_auto.h"
#include "frame/popup_cake.h"
#include "frame/popup_info.h"
#include "frame/popup_loading.h"
#include "frame/popup_message.h"
#include "frame/popup_pause.h"
#include "frame/popup_result.h"
#include "frame/popup_timer.h"
#include "frame/popups/PopupTestSupport.h"

using namespace engine;
using namespace popuptest;

namespace {

// Serves both as the sound expected from a popup's own way out and as the one Recorder plays when
// it dismisses.
const char* const kClick = "snd/sfx/pop_small.mp3";

// Puts the content directory in front, as popup_cake is given a full path for its photo while
// popup_info gets a path relative to the content.
std::string contentPath(const char* rel) { return GameHarness::defaultContentDir() + "/" + rel; }

// Taps the centre of the only button of the popup (the close or OK item).
void tapOnlyButton(GameHarness& h, PopupLayer* p) {
    auto items = findAll<MenuItem>(p);
    // A failed ASSERT leaves this helper only, not the test that called it; the caller goes on
    // without the tap.
    ASSERT_EQ(items.size(), 1u);
    tapAt(h, worldCentre(items[0]));
}

// One row of the table. The rows in members() are filled by position, so a field added or moved
// here must be added or moved in each of them.
struct Member {
    const char* name;
    // Returns the popup already shown, as a plain pointer that the test must not use once the
    // popup has closed.
    std::function<PopupLayer*()> show;  // create, set up and show
    std::optional<Color4B> veil;  // none: no veil
    // Counts the MenuItems found in the popup; a popup closed by a tap anywhere, such as
    // popup_cake, has 0.
    size_t buttons;
    // The touches of the family test wait for this. For popup_cake it is 0.9, past the 0.8 s drop
    // of its photo.
    double settle;  // seconds after show when the entrance is over
    // The member's own way out; runs the frames it needs. Null: dismiss() by its owner.
    std::function<void(GameHarness&, PopupLayer*)> close;
    // Null means the sounds are not checked, either because the owner closes the popup or, for
    // popup_auto, because it goes by itself.
    const char* closeSound;  // played by that way out, or null
    // Compared with the log to prove that the popup was destroyed, and exactly once.
    const char* destructorLine;
};

// Builds the rows anew at every call. Nothing is created until a row's show function runs, which
// needs a running harness and scene.
std::vector<Member> members() {
    return {
        {"popup_message",
         [] {
             auto* p = popup_message::create();
             p->setIndex(2);
             p->setMesasge("Are you sure want to exit?");
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 150), 2, 0.4, nullptr, nullptr, "popup_message::~popup_message()"},
        {"popup_info",
         [] {
             auto* p = popup_info::create();
             p->picturePath = "img/btn/03.png";
             p->show();
             return p;
         },
         Color4B(255, 255, 255, 100), 1, 0.4, tapOnlyButton, kClick, "popup_info::~popup_info()"},
        {"popup_cake",
         [] {
             // Has no button: a tap at (5, 5), far from the photo, is enough to close it.
             auto* p = popup_cake::create();
             p->photoPath = contentPath("img/btn/03.png");
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 150), 0, 0.9,
         [](GameHarness& h, PopupLayer*) { h.tap(5, 5); }, kClick, "popup_cake::~popup_cake()"},
        {"popup_alert",
         [] {
             auto* p = popup_alert::create();
             p->setMesasge("hello");
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 100), 1, 0.4, tapOnlyButton, kClick, "popup_alert::~popup_alert()"},
        {"popup_applink",
         [] {
             auto* p = popup_applink::create();
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 150), 1, 0.3, tapOnlyButton, kClick, "popup_applink::~popup_applink()"},
        {"popup_auto",
         [] {
             // Must outlive the touches of the family test and then expire in its close function:
             // 0.4 s to settle, 0.2 s of dragging and the 1.0 s step make 1.6 s, past its 1.2 s
             // life.
             auto* p = popup_auto::create();
             p->setMesasge("saved");
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 100), 0, 0.4, [](GameHarness& h, PopupLayer*) { h.step(1.0); }, nullptr,
         "popup_auto::~popup_auto()"},
        {"popup_result",
         [] {
             auto* p = popup_result::create();
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 150), 0, 0.9, nullptr, nullptr, "popup_result::~popup_result()"},
        {"popup_pause",
         [] {
             auto* p = popup_pause::create();
             p->show();
             return p;
         },
         Color4B(255, 255, 255, 100), 3, 0.0, nullptr, nullptr, "popup_pause::~popup_pause()"},
        {"popup_timer",
         [] {
             // The one row without a veil; the test then expects no LayerColor in it, yet touches
             // still must not get through.
             auto* p = popup_timer::create();
             p->show();
             return p;
         },
         std::nullopt, 0, 0.9, nullptr, nullptr, "popup_timer::~popup_timer()"},
        {"popup_loading",
         [] {
             auto* p = popup_loading::create();
             p->show();
             return p;
         },
         Color4B(0, 0, 0, 150), 0, 0.1, nullptr, nullptr, "popup_loading::~popup_loading()"},
    };
}

}  // namespace

// Takes each row through its whole life: shown on top, touches claimed, closed in its own way,
// scene free again.
TEST(PopupFamily, ShownOverEverythingClaimingEveryTouchUntilItsWayOut) {
    GameHarness h;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        // A new scene for each row, so a popup or touch count left by the row before cannot affect
        // this one.
        PopupProbeLayer* probe = enterProbe(h);
        Size win = Director::getInstance()->getWinSize();
        PopupLayer* p = m.show();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isShown());
        EXPECT_EQ(p->getParent(), runningScene());
        // INT_MAX is the highest local order there is, so no sibling can be drawn above the popup
        // by its local order.
        EXPECT_EQ(p->getLocalZOrder(), INT_MAX);
        EXPECT_EQ(runningScene()->getChildren().back(), p);

        // the veil comes first and covers the window
        auto* veil = dynamic_cast<LayerColor*>(p->getChildren().front());
        if (m.veil) {
            // An ASSERT, because the cast gives null when the first child is no LayerColor and the
            // next lines read through it.
            ASSERT_NE(veil, nullptr);
            EXPECT_EQ(veil->getColor(), Color3B(m.veil->r, m.veil->g, m.veil->b));
            EXPECT_EQ(veil->getOpacity(), m.veil->a);
            EXPECT_EQ(veil->getContentSize(), win);
        } else {
            EXPECT_TRUE(findAll<LayerColor>(p).empty());
        }

        // each button sits in a menu of its own, drawn over everything
        auto items = findAll<MenuItem>(p);
        EXPECT_EQ(items.size(), m.buttons);
        for (MenuItem* it : items) {
            // A menu holding a single child shows that buttons do not share one.
            EXPECT_EQ(it->getParent()->getChildrenCount(), 1u);
            // This is 2^31, which is also what INT_MAX becomes as a float. From here up floats lie
            // 256 apart, so adding 1 to such an order would change nothing.
            EXPECT_EQ(it->getParent()->getGlobalZOrder(), 2147483648.0f);
        }

        h.step(m.settle);
        // The name is wrapped in a std::string to compare its characters; two const char pointers
        // would be compared by address.
        if (std::string(m.name) != "popup_cake") {  // a tap closes the rested photo
            h.tap(5, 5);
            h.tap(win.width / 2, win.height / 2);
            // The drag crosses open scene as well as the popup, so moves have to be claimed too,
            // not just taps.
            h.drag(100, 100, 400, 300, 0.2);
            EXPECT_EQ(probe->reached(), 0);
            EXPECT_TRUE(p->isShown());
        }

        // From here on the sounds and log lines belong to the way out alone, which the exact
        // counts below rely on.
        h.clearRecords();
        if (m.close) m.close(h, p);
        else p->dismiss();
        // The popup is released at the end of a frame, so one has to pass before the scene and the
        // log are checked.
        h.frames(1);
        EXPECT_EQ(countOnScene<PopupLayer>(), 0);
        EXPECT_EQ(countLines(h, m.destructorLine), 1);
        if (m.closeSound) {
            // Compares the whole list, so a second click or a stray sound fails as well as a
            // missing one.
            EXPECT_EQ(h.sounds(), std::vector<std::string>{m.closeSound});
        }

        h.tap(5, 5);  // the scene takes touches again
        EXPECT_GT(probe->reached(), 0);
    }
}

// Nobody dismisses these popups; replacing the scene has to release them, whatever they were still
// doing.
TEST(PopupFamily, APopupStillShownIsReleasedWithItsScene) {
    GameHarness h;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        enterProbe(h);
        PopupLayer* p = m.show();
        ASSERT_NE(p, nullptr);
        // Shorter than the settle time of most rows, so popup_cake, for example, is released in
        // the middle of its 0.9 s entrance.
        h.step(0.2);
        h.clearRecords();
        Director::getInstance()->replaceScene(LoadingScene<PopupProbeLayer>::scene());
        h.frames(1);
        // A count of 0 would mean the popup leaked, 2 that two of them were destroyed.
        EXPECT_EQ(countLines(h, m.destructorLine), 1);
    }
    // and nothing is left for the end of the run
    h.clearRecords();
    enterProbe(h);
    h.step(0.5);
    // A popup that had outlived its scene and died only now would leave its destructor line in
    // this cleared log.
    for (const auto& line : h.logLines()) EXPECT_EQ(line.find("::~popup_"), std::string::npos) << line;
}

// dismiss() may come before show(), twice in a row, or be followed by show(); in each case the
// popup must end once and stay away.
TEST(PopupFamily, DismissIsSafeTwiceAndBeforeShow) {
    GameHarness h;
    enterProbe(h);
    auto* unshown = popup_alert::create();
    unshown->dismiss();
    unshown->dismiss();
    h.frames(1);
    // A popup that was never added to a scene must still be destroyed, which its log line shows.
    EXPECT_EQ(countLines(h, "popup_alert::~popup_alert()"), 1);

    auto* shown = popup_alert::create();
    shown->show();
    h.step(0.4);
    shown->dismiss();
    // Still the same frame as the first dismiss, so the pointer is valid for this call and the
    // show() after it.
    shown->dismiss();
    shown->show();  // a dismissed popup does not come back
    h.frames(1);
    // The log was not cleared in between: 2 is one line for the unshown popup and one for this.
    EXPECT_EQ(countLines(h, "popup_alert::~popup_alert()"), 2);
    EXPECT_EQ(countOnScene<PopupLayer>(), 0);
}

TEST(PopupFamily, TwoPopupsLieInTheOrderShownButtonsAndAll) {
    GameHarness h;
    enterProbe(h);
    auto* first = popup_alert::create();
    first->show();
    auto* second = popup_info::create();
    second->picturePath = "img/btn/03.png";
    second->show();
    h.step(0.4);
    auto& kids = runningScene()->getChildren();
    // The last two children, in the order shown: the second popup must not slip below the first.
    EXPECT_EQ(kids[kids.size() - 2], first);
    EXPECT_EQ(kids.back(), second);

    // the later popup lies over the earlier one's buttons too: the alert's OK under the info
    // sheet answers nothing until the sheet is closed
    EXPECT_GT(second->getGlobalZOrder(), first->getGlobalZOrder());
    // The spot is worked out once while the alert is there, and tapped again after the info sheet
    // has gone.
    Vec2 ok = worldCentre(findAll<MenuItem>(first)[0]);
    tapAt(h, ok);
    h.frames(1);
    EXPECT_FALSE(h.logged("popup_alert::~popup_alert()"));
    EXPECT_TRUE(second->isShown());
    EXPECT_TRUE(PopupLayer::isAnyOpen());

    tapOnlyButton(h, second);
    h.frames(1);
    EXPECT_TRUE(h.logged("popup_info::~popup_info()"));
    EXPECT_TRUE(first->isShown());
    EXPECT_TRUE(PopupLayer::isAnyOpen());  // the info sheet's close leaves the alert counted
    // The same tap that did nothing under the sheet now closes the alert, so it was the sheet that
    // held it back.
    tapAt(h, ok);
    h.frames(1);
    EXPECT_TRUE(h.logged("popup_alert::~popup_alert()"));
    EXPECT_FALSE(PopupLayer::isAnyOpen());
}

namespace {

// Writes down what a popup_message reports, as "ok 2" or "no 2" for index 2. With dismissOnOk set
// it also closes the popup from inside the report, as an owner would.
struct Recorder : popup_message_Delegate {
    std::vector<std::string> calls;
    // Good for comparing addresses; once the popup is dismissed and the frame has ended it points
    // to nothing.
    popup_message* sender = nullptr;
    bool dismissOnOk = false;
    // Needed only for the look into the log after dismissing; left null, goneInsideHandler stays
    // false.
    GameHarness* h = nullptr;
    bool goneInsideHandler = false;  // destroyed before its own handler returned
    void popup_message_onClickOk(popup_message* p, int index) override {
        sender = p;
        calls.push_back("ok " + std::to_string(index));
        if (dismissOnOk) {
            engine::SimpleAudioEngine::getInstance()->playEffect(kClick);
            p->dismiss();
            // Called twice on purpose: a repeat inside the popup's own callback must do no harm
            // either.
            p->dismiss();
            goneInsideHandler = h && h->logged("popup_message::~popup_message()");
        }
    }
    void popup_message_onClickCancel(popup_message* p, int index) override {
        sender = p;
        calls.push_back("no " + std::to_string(index));
    }
};

}  // namespace

// First the delegate only listens and the popup has to stay; then it dismisses from within the OK
// report.
TEST(PopupMessage, ReportsBothButtonsWithItsIndexAndLeavesClosingToTheDelegate) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    Recorder r;
    auto* p = popup_message::create();
    p->setIndex(2);
    p->setDelegate(&r);
    p->show();
    h.step(0.4);
    auto items = findAll<MenuItem>(p);
    ASSERT_EQ(items.size(), 2u);
    // Relies on the OK item being found before the NO item; the positions checked below confirm
    // it.
    Vec2 ok = worldCentre(items[0]), no = worldCentre(items[1]);
    Size win = Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(ok.x, win.width / 2 - 150);  // OK left, NO right, 80 above the panel's foot
    EXPECT_FLOAT_EQ(no.x, win.width / 2 + 150);
    // The panel is 420 high, so its foot is 210 below the centre and the button 130 below it.
    EXPECT_FLOAT_EQ(ok.y, win.height / 2 - 420 / 2 + 80);

    h.clearRecords();
    tapAt(h, no);
    tapAt(h, ok);
    // NO is tapped first, so the list shows the order of the taps and not that of the items.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"no 2", "ok 2"}));
    EXPECT_EQ(r.sender, p);
    // The popup itself plays nothing for its buttons; the click is left to the delegate.
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_TRUE(p->isShown());
    EXPECT_EQ(probe->reached(), 0);

    // the main menu's way: click and dismiss inside the report; the popup lives until the
    // frame ends, so the menu that called it still has it
    r.dismissOnOk = true;
    r.h = &h;
    tapAt(h, ok);
    EXPECT_FALSE(r.goneInsideHandler);
    // No frames() call stands in between, so tapAt must itself run to the end of the frame that
    // releases the popup.
    EXPECT_EQ(countLines(h, "popup_message::~popup_message()"), 1);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{kClick});
    tapAt(h, ok);  // the spot belongs to the scene again
    // Still three reports, "no 2", "ok 2" and "ok 2": the last tap reached the probe's own button
    // instead.
    EXPECT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(probe->buttonHits, 1);
}

// Without a delegate a tap has nobody to report to, and the popup must neither crash nor close by
// itself.
TEST(PopupMessage, WithoutDelegateTheButtonsDoNothing) {
    GameHarness h;
    enterProbe(h);
    auto* p = popup_message::create();
    p->show();
    h.step(0.4);
    for (MenuItem* it : findAll<MenuItem>(p)) tapAt(h, worldCentre(it));
    EXPECT_TRUE(p->isShown());
    EXPECT_TRUE(findAll<Label>(p).empty());  // no message set, no label
    p->dismiss();
}

// For languages 0 and 1 the pressed picture is a file of its own; for 2 the same file serves both
// states.
TEST(PopupMessage, ButtonPicturesFollowTheLanguage) {
    struct Case {
        int language;
        const char *ok, *okPressed, *no, *noPressed;
    } cases[] = {
        {0, "img/popup/popup_bt_ok01_0.png", "img/popup/popup_bt_ok02_0.png", "img/popup/popup_bt_no01_0.png",
         "img/popup/popup_bt_no02_0.png"},
        {1, "img/popup/popup_bt_ok01_1.png", "img/popup/popup_bt_ok02_1.png", "img/popup/popup_bt_no01_1.png",
         "img/popup/popup_bt_no02_1.png"},
        {2, "img/popup/popup_bt_ok01_2.png", "img/popup/popup_bt_ok01_2.png", "img/popup/popup_bt_no01_2.png",
         "img/popup/popup_bt_no01_2.png"},
    };
    GameHarness h;
    enterProbe(h);
    // The cast is unchecked, so this may be given only sprites, as the images of a MenuItemSprite
    // are here.
    auto path = [](Node* n) { return static_cast<Sprite*>(n)->getTexture()->getPath(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before create(), so it is in place whether the pictures are picked on creation or on
        // showing.
        UserDefault::getInstance()->setIntegerForKey("language", c.language);
        auto* p = popup_message::create();
        p->show();
        auto items = findAll<MenuItemSprite>(p);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(path(items[0]->getNormalImage()), c.ok);
        EXPECT_EQ(path(items[0]->getSelectedImage()), c.okPressed);
        EXPECT_EQ(path(items[1]->getNormalImage()), c.no);
        EXPECT_EQ(path(items[1]->getSelectedImage()), c.noPressed);
        p->dismiss();
        // Lets the dismissed popup go before the next language is tried.
        h.frames(1);
    }
}

// With pauseFlag set, the popup stops the director and the music once it has been open for half a
// second. Closing it has to undo both.
TEST(PopupInfo, FreezesTheFrameLoopAtHalfASecondAndTheCloseButtonRestartsIt) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    SimpleAudioEngine::getInstance()->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
    Director* d = Director::getInstance();
    auto* p = popup_info::create();
    p->picturePath = "img/btn/03.png";
    p->pauseFlag = 1;
    h.clearRecords();
    p->show();
    h.step(0.45);
    EXPECT_TRUE(d->isAnimating());
    // 0.45 + 0.1 is 0.55 s, so the freeze point at 0.5 s falls inside this step.
    h.step(0.1);
    EXPECT_FALSE(d->isAnimating());
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(timesOf(h, "music", "pause").size(), 1u);

    // frozen: the frames stand still, the scene below still gets nothing, the button answers
    unsigned frames = d->getTotalFrames();
    // Time goes on for the harness while the director draws no frame, so the count must stand
    // still for the whole second.
    h.step(1.0);
    EXPECT_EQ(d->getTotalFrames(), frames);
    h.tap(5, 5);
    EXPECT_EQ(probe->reached(), 0);
    // Touches have to arrive although no frames run, otherwise a frozen game could never be left.
    tapOnlyButton(h, p);
    EXPECT_TRUE(d->isAnimating());
    EXPECT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(h.soundPlayed(kClick));
    // The popup is released at the end of a frame, and frames run again only after the tap.
    h.frames(1);
    EXPECT_TRUE(h.logged("popup_info::~popup_info()"));
    EXPECT_EQ(countOnScene<PopupLayer>(), 0);
}

// Closing at 0.35 s comes before the freeze at 0.5 s. The freeze still waiting must go with the
// popup, or it would stop the game with no button left to restart it.
TEST(PopupInfo, ClosedWithinHalfASecondItNeverFreezesAndAlwaysResumes) {
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        GameHarness h;
        enterProbe(h);
        auto* p = popup_info::create();
        p->picturePath = "img/btn/03.png";
        p->pauseFlag = flag;
        p->show();
        h.step(0.35);
        h.clearRecords();
        tapOnlyButton(h, p);
        // Runs well past the half-second mark, where a freeze that was not cancelled would strike.
        h.step(1.0);
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        EXPECT_TRUE(h.logged("popup_info::~popup_info()"));
        EXPECT_EQ(timesOf(h, "music", "resume").size(), 1u);  // also without a pause
        EXPECT_TRUE(timesOf(h, "music", "pause").empty());
    }
}

TEST(PopupInfo, ShowsTheMovieOnlyWhenAPathIsSet) {
    GameHarness h;
    enterProbe(h);
    auto* plain = popup_info::create();
    plain->picturePath = "img/btn/03.png";
    plain->show();
    EXPECT_TRUE(findAll<LWFNode>(plain).empty());
    // Not yet released when the second popup is made; the search below looks inside withMovie
    // alone, so that does not matter.
    plain->dismiss();
    auto* withMovie = popup_info::create();
    withMovie->picturePath = "img/btn/03.png";
    withMovie->moviePath = "lwf/vorlin_end_pig/vorlin_end_pig.lwf";
    withMovie->show();
    auto movies = findAll<LWFNode>(withMovie);
    // Exactly one movie, and an ASSERT because its position is read next.
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_EQ(movies[0]->getPosition(), Vec2(105, 300));
    withMovie->dismiss();
}

// The photo falls for 0.8 s and taps during the fall are claimed but do nothing; the first one
// after it closes the popup.
TEST(PopupCake, IgnoresTapsDuringItsDropThenClosesOnTheFirstTap) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    Size win = Director::getInstance()->getWinSize();
    auto* p = popup_cake::create();
    p->photoPath = contentPath("img/btn/03.png");
    h.clearRecords();
    p->show();
    auto photos = findAll<Sprite>(p);
    ASSERT_EQ(photos.size(), 1u);
    // Starts 500 points above the upper edge of the window, out of sight.
    EXPECT_EQ(photos[0]->getPosition(), Vec2(win.width / 2, win.height + 500));
    double shown = h.time();
    // taps ending at about 0.03, 0.27, 0.5 and 0.77 s into the 0.8 s drop
    for (double at : {0.0, 0.25, 0.48, 0.75}) {
        // Steps to a moment counted from the showing, not by a fixed length, so the time the taps
        // themselves take does not add up.
        h.step(shown + at - h.time());
        tapAt(h, Vec2(win.width / 2, win.height / 2));
    }
    EXPECT_TRUE(p->isShown());
    EXPECT_TRUE(h.sounds().empty());
    h.step(shown + 0.82 - h.time());
    // 0.02 s after the end of the drop the photo must rest exactly in the centre, before the
    // closing tap comes.
    EXPECT_EQ(photos[0]->getPosition(), Vec2(win.width / 2, win.height / 2));
    h.tap(5, 5);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{kClick});
    EXPECT_EQ(countLines(h, "popup_cake::~popup_cake()"), 1);
    EXPECT_EQ(probe->reached(), 0);
}

// Brackets the end between 1.18 and 1.23 s, then takes its exact moment from the log.
TEST(PopupAuto, GoesByItselfAtOnePointTwoSeconds) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    auto* p = popup_auto::create();
    p->show();
    double shown = h.time();
    h.tap(5, 5);  // claimed and ignored
    // The tap has used up some time already, so the step is what remains until 1.18 s.
    h.step(shown + 1.18 - h.time());
    EXPECT_EQ(countOnScene<popup_auto>(), 1);
    EXPECT_FALSE(h.logged("popup_auto::~popup_auto()"));
    h.step(0.05);
    EXPECT_EQ(countOnScene<popup_auto>(), 0);
    double gone = h.timeOf("log", "popup_auto::~popup_auto()");
    // 1.5 / 60 is 0.025 s, one and a half frames at 60 frames a second, as the end can fall only
    // on a frame.
    EXPECT_NEAR(gone - shown, 1.2, 1.5 / 60);
    EXPECT_EQ(probe->reached(), 0);
}

TEST(PopupAlertAndApplink, PlaceTheirContentAsDrawn) {
    GameHarness h;
    enterProbe(h);
    UserDefault::getInstance()->setIntegerForKey("language", 2);
    auto* link = popup_applink::create();
    // Index 3 and language 2 together choose the card picture, "img03_2" in the file name looked
    // for below.
    link->setIndex(3);
    link->show();
    h.step(0.3);
    auto sprites = findAll<Sprite>(link);
    bool card = false;
    for (Sprite* s : sprites)
        if (s->getTexture() && s->getTexture()->getPath() == "img/popup/parents02_pop_img03_2.png") card = true;
    EXPECT_TRUE(card);
    Size win = Director::getInstance()->getWinSize();
    Vec2 close = worldCentre(findAll<MenuItem>(link)[0]);
    // From the window's centre this is 400 - 70 = 330 to the right and, in the next check, 280 -
    // 57 = 223 up.
    EXPECT_FLOAT_EQ(close.x, win.width / 2 + 800 / 2 - 70);  // (pw - 70, ph - 57) on the panel
    EXPECT_FLOAT_EQ(close.y, win.height / 2 + 560 / 2 - 57);
    link->dismiss();

    auto* alert = popup_alert::create();
    alert->setMesasge("hello");
    alert->show();
    auto labels = findAll<Label>(alert);
    ASSERT_EQ(labels.size(), 2u);  // the message and the OK item's text
    EXPECT_EQ(labels[0]->getString(), "hello");
    EXPECT_EQ(labels[1]->getString(), "확인");
    // The text hangs on the button, so it moves and goes with it.
    EXPECT_EQ(labels[1]->getParent(), findAll<MenuItem>(alert)[0]);
    alert->dismiss();
    h.frames(1);
}

namespace {

// Keeps the reports of popup_pause as text, "play 7" for index 7, so that one comparison covers
// button, index and order.
struct PauseRecorder : popup_pause_Delegate {
    std::vector<std::string> calls;
    void popup_pause_onClickPlay(popup_pause*, int index) override { calls.push_back("play " + std::to_string(index)); }
    void popup_pause_onClickPre(popup_pause*, int index) override { calls.push_back("pre " + std::to_string(index)); }
    void popup_pause_onClickNext(popup_pause*, int index) override { calls.push_back("next " + std::to_string(index)); }
};

}  // namespace

TEST(PopupPause, ReportsItsThreeButtonsWithItsIndex) {
    GameHarness h;
    PopupProbeLayer* probe = enterProbe(h);
    Size win = Director::getInstance()->getWinSize();
    PauseRecorder r;
    auto* p = popup_pause::create();
    p->setIndex(7);
    p->setMesasge("never drawn");
    p->show();
    // The message is accepted but no label is made for it.
    EXPECT_TRUE(findAll<Label>(p).empty());
    const Vec2 play(win.width / 2, win.height / 2 - 40), pre(win.width / 2 - 200, play.y), next(win.width / 2 + 200, play.y);
    // No time is stepped after show(), so the buttons must work at once, and without a delegate
    // the taps must leave no trace.
    for (Vec2 at : {play, pre, next}) tapAt(h, at);  // no delegate yet: nothing
    EXPECT_TRUE(p->isShown());
    p->setDelegate(&r);
    // Tapped in another order than before, so swapped buttons would show in the list.
    for (Vec2 at : {next, play, pre}) tapAt(h, at);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"next 7", "play 7", "pre 7"}));
    EXPECT_TRUE(p->isShown());  // its owner closes it
    EXPECT_EQ(probe->reached(), 0);
    p->dismiss();
}
