/*
 * Follows the main menu through simulated time, from the first ride-in to the ways of leaving it:
 * the door, the intro video and the exit question. Each case builds a fresh harness, brings up
 * index_page and reads positions, labels and visibility from the live scene, and sounds, scene
 * changes and bridge calls from the harness's timed records. Timetables are measured from t0, the
 * time buildMenu returns, with stepTo moving to a moment after it. The menu is destroyed when its
 * scene is replaced, so a test that needs the next one asks sharedindex_page again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../../frame/TempDir.h"
#include "MenuTestSupport.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/lwf/LWF.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "tools/content/TestVideo.h"
#include "frame/popup_message.h"
#include "frame/shop_icn.h"
#include "frame/tarvo_banner.h"
#include "hubs/counter_main.h"
#include "hubs/index_char.h"
#include "hubs/parents.h"
#include "hubs/popup_gate.h"

using namespace menus;
using engine::Vec2;

namespace {

// The placeholder pack with a short generated intro video of `seconds`.
class VideoContent {
public:
    // Links each top-level entry of the default pack into a temporary directory and leaves out the
    // intro video. If that name were linked too, writing the test video could go through the link
    // into the shared pack.
    explicit VideoContent(int seconds) {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(GameHarness::defaultContentDir()))
            if (e.path().filename() != index_page::kVideoFile)
                fs::create_symlink(e.path(), fs::path(dir_.path()) / e.path().filename());
        // The video has seconds * 10 frames at 10 a second, so 2 seconds make 20 frames.
        ok_ = content::writeTestVideo(dir_.file(index_page::kVideoFile), 64, 48, seconds * 10, 10);
    }
    bool ok() const { return ok_; }
    // The options carry only the directory's path, so this object has to outlive any harness
    // started with them.
    GameHarness::Options options() const {
        GameHarness::Options o;
        o.contentDir = dir_.path();
        return o;
    }

private:
    TempDir dir_;
    bool ok_ = false;
};

// timeOf gives a negative time when there is no such record, so a record at time 0 still counts.
bool musicRecord(const GameHarness& h, const std::string& detail) { return h.timeOf("music", detail) >= 0; }

}  // namespace

TEST(HubsMainMenu, FirstVisitRideInEachLanguage) {
    // Voice and pictures vary separately: Korean changes only the voice, Chinese only the pictures
    // and the logo's height. A mix-up of the two choices therefore fails in at least one language.
    struct Case {
        const char* lang;
        const char* voice;
        const char* logo;
        float logoY;
        const char* parentsButton;
        const char* appsButton;
    } cases[] = {
        {"en", "snd/title_0.mp3", "img/index/vorlin_logo.png", 1300, "img/index/vorlin_forparents.png",
         "img/index/vorlin_moreapps.png"},
        {"ko", "snd/title_1.mp3", "img/index/vorlin_logo.png", 1300, "img/index/vorlin_forparents.png",
         "img/index/vorlin_moreapps.png"},
        {"zh", "snd/title_0.mp3", "img/index/vorlin_logo_2.png", 1360, "img/index/vorlin_forparents_2.png",
         "img/index/vorlin_moreapps_2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness h(lang(c.lang));
        const double t0 = buildMenu(h, true);
        ASSERT_GE(t0, 0);
        index_page* menu = index_page::sharedindex_page();
        // The flag is already cleared while the ride is still to come, so a menu built after this
        // one would skip it.
        EXPECT_FALSE(Management::sharedManagement()->isFirstMenuVisit);
        EXPECT_EQ(menu->getPosition(), Vec2(0, index_page::kRideStartY));
        ASSERT_NE(menu->titleLogo, nullptr);
        EXPECT_TRUE(shows(menu->titleLogo, c.logo));
        EXPECT_EQ(menu->titleLogo->getPosition(), Vec2(1024 / 2, c.logoY));
        // The logo exists from the start but is fully transparent until the ride reaches it.
        EXPECT_EQ(menu->titleLogo->getOpacity(), 0);
        EXPECT_TRUE(shows(dynamic_cast<engine::Sprite*>(menu->parentsItem->getNormalImage()), c.parentsButton));
        EXPECT_TRUE(shows(dynamic_cast<engine::Sprite*>(menu->appsItem->getNormalImage()), c.appsButton));

        // Back during the ride asks its question while the ride goes on
        stepTo(h, t0 + 1.5);
        // The question comes up halfway through the first leg of the ride. The menu's height is
        // noted and compared 0.4 s later to show that the ride was not held up.
        h.back();
        auto questions = findAll<popup_message>(running());
        ASSERT_EQ(questions.size(), 1u);
        const float yAtQuestion = menu->getPositionY();
        h.step(0.4);
        EXPECT_GT(menu->getPositionY(), yAtQuestion);
        // findAll walks the tree in child order, which puts OK at 0 and NO at 1.
        tapNode(h, findAll<engine::MenuItemImage>(questions[0]).at(1));  // NO
        EXPECT_TRUE(findAll<popup_message>(running()).empty());

        // One frame before 3 s the voice must still be silent and at 3 s it must have started,
        // which pins the start to a single frame. The half-frame tolerance, about 0.008 s, only
        // absorbs rounding in the clock.
        stepTo(h, t0 + 3 - kFrame);
        EXPECT_FALSE(h.soundPlayed(c.voice));
        stepTo(h, t0 + 3);
        EXPECT_NEAR(menu->getPositionY(), -1100, 0.01);
        EXPECT_NEAR(h.timeOf("sound", c.voice), t0 + 3, kFrame / 2);
        // The logo's timetable: transparent up to 3 s, opaque by 3.5 s, still opaque at 5.5 s and
        // gone at 6 s. The menu rests at -1100 meanwhile and reaches 0 only at 9 s.
        stepTo(h, t0 + 3.5);
        EXPECT_EQ(menu->titleLogo->getOpacity(), 255);
        stepTo(h, t0 + 5.5);
        EXPECT_EQ(menu->titleLogo->getOpacity(), 255);
        EXPECT_NEAR(menu->getPositionY(), -1100, 0.01);
        stepTo(h, t0 + 6);
        EXPECT_EQ(menu->titleLogo->getOpacity(), 0);

        // the grown-ups' button is dead until the page is built at 9 s
        stepTo(h, t0 + 8.5);
        h.clearRecords();
        // tapNode works out where the button is at this moment, so the tap does land on it
        // although the menu is still moving. The silence comes from the page not being ready.
        tapNode(h, menu->parentsItem);
        EXPECT_FALSE(h.soundPlayed("snd/sfx/pop_small.mp3"));
        EXPECT_EQ(findFirst<popup_gate>(running()), nullptr);
        stepTo(h, t0 + 9 - kFrame);
        EXPECT_FALSE(menu->isParentsReady);
        EXPECT_EQ(menu->parentsPage, nullptr);
        // The end of the ride and the building of the page fall on the same frame, so the same tap
        // that was ignored above now opens the gate.
        stepTo(h, t0 + 9);
        EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
        EXPECT_TRUE(menu->isParentsReady);
        ASSERT_NE(menu->parentsPage, nullptr);
        EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 768));
        EXPECT_EQ(menu->parentsPage->getLocalZOrder(), index_page::kParentsZ);
        tapNode(h, menu->parentsItem);
        EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
        EXPECT_NE(findFirst<popup_gate>(running()), nullptr);
    }
}

TEST(HubsMainMenu, LaterVisitHasNoRideAndPlacesEverythingFromTheVisibleSize) {
    GameHarness::Options o;
    o.width = 1366;  // a wide screen: everything follows W
    GameHarness h(o);
    const double t0 = buildMenu(h, false);
    ASSERT_GE(t0, 0);
    index_page* menu = index_page::sharedindex_page();
    const float W = 1366, H = 768;
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    EXPECT_EQ(menu->titleLogo, nullptr);
    // Without the ride the page is ready one frame after the build instead of after 9 s, so the
    // flag is checked on both sides of that frame.
    EXPECT_FALSE(menu->isParentsReady);
    h.frames(1);
    EXPECT_TRUE(menu->isParentsReady);
    EXPECT_FALSE(menu->isParentsOpen);
    ASSERT_NE(menu->parentsPage, nullptr);
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, H));

    // the waiter by the door
    ASSERT_NE(menu->waiter, nullptr);
    EXPECT_EQ(menu->waiter->getPosition(), Vec2(W / 2 - 230, 368));
    EXPECT_EQ(menu->waiter->getContentSize(), engine::Size(200, 200));
    EXPECT_EQ(menu->waiter->getLocalZOrder(), 1);
    EXPECT_EQ(menu->waiter->movie->lwf->currentLabel(index_char::kInstance), "breath");
    // the picture stack, bottom to top, each on the top edge of the one below
    float y = 0;
    std::vector<engine::Sprite*> stack;
    // Picks the background pictures out of the menu's children by depth 0 and an anchor at the
    // middle of the bottom edge; other sprites fail one of the two. Children come in order, so the
    // list runs from bottom to top.
    for (engine::Node* n : menu->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(n); s && n->getLocalZOrder() == 0 && s->getAnchorPoint() == Vec2(0.5f, 0))
            stack.push_back(s);
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_EQ(stack[0], menu->bottomPicture);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(shows(stack[i], "img/index/vorlin_index_bg0" + std::to_string(i + 1) + ".png"));
        EXPECT_EQ(stack[i]->getPosition(), Vec2(W / 2, y));
        // y is the sum of the heights so far. If the first picture were 768 tall, the second would
        // have to stand at exactly 768, without gap or overlap.
        y += stack[i]->getContentSize().height;
    }
    // the buttons: menu position, z and picture
    struct Button {
        // For three of the buttons the enclosing menu holds the place on screen: at this width the
        // grown-ups' button's menu is at (433, 640) and the video button's at (1266, 658). The
        // door is the exception, with its menu at the origin and the offset on the item.
        engine::MenuItemImage* item;
        Vec2 menuAt;
        int z;
        const char* picture;
    } buttons[] = {
        {menu->parentsItem, Vec2(W / 2 - 250, H - 128), 12, "img/index/vorlin_forparents.png"},
        {menu->appsItem, Vec2(W / 2 + 250, H - 130), 12, "img/index/vorlin_moreapps.png"},
        {menu->doorItem, Vec2(0, 0), 1, "img/btn/touch.png"},
        {menu->videoItem, Vec2(W - 100, H - 110), 12, "img/btn/every.png"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.picture);
        ASSERT_NE(b.item, nullptr);
        engine::Node* m = b.item->getParent();
        EXPECT_EQ(m->getParent(), menu);
        EXPECT_EQ(m->getPosition(), b.menuAt);
        EXPECT_EQ(m->getLocalZOrder(), b.z);
        EXPECT_TRUE(shows(dynamic_cast<engine::Sprite*>(b.item->getNormalImage()), b.picture));
        EXPECT_TRUE(shows(dynamic_cast<engine::Sprite*>(b.item->getSelectedImage()), b.picture));
    }
    // The door's fixed scale sits on its menu, because the item's own scale is taken up by the
    // pulse checked below. The video button has its scale on the item itself.
    EXPECT_EQ(menu->doorItem->getParent()->getScale(), 0.8f);
    EXPECT_EQ(menu->doorItem->getPosition(), Vec2(W / 2 + 205, 320));
    EXPECT_EQ(menu->videoItem->getScale(), 0.8f);
    // the door pulses between 0.8 and 0.9, the video button bobs by 40
    h.step(0.3);
    EXPECT_NEAR(menu->doorItem->getScale(), 0.8f, 0.01f);
    h.step(0.4);
    EXPECT_NEAR(menu->doorItem->getScale(), 0.9f, 0.01f);
    stepTo(h, t0 + 1);
    // The height is relative to the button's menu: 40 up after one second and back at 0 after two.
    // The tolerance allows for the part of a frame by which a sample can miss the turning point.
    EXPECT_NEAR(menu->videoItem->getPositionY(), 40, 0.7f);
    stepTo(h, t0 + 2);
    EXPECT_NEAR(menu->videoItem->getPositionY(), 0, 0.7f);
    // the video player: full window, hidden
    ASSERT_NE(menu->video, nullptr);
    EXPECT_FALSE(menu->video->isVisible());
    EXPECT_EQ(menu->video->getPosition(), Vec2(W / 2, H / 2));
    EXPECT_EQ(menu->video->getContentSize(), engine::Size(W, H));
    EXPECT_EQ(menu->video->getFileName(), "pemo_final.mp4");

    // Runs past the whole length of the ride's timetable; with a ride, the title voice would have
    // been heard at 3 s.
    h.step(9);
    EXPECT_FALSE(h.soundPlayed("snd/title_0.mp3"));
}

TEST(HubsMainMenu, ATapWhereTheScaledDoorMenuShowsItsItemOpensTheDoor) {
    for (float width : {1024.0f, 1366.0f}) {
        SCOPED_TRACE(width);
        GameHarness::Options o;
        o.width = width;
        GameHarness h(o);
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        // the menu at (0, 0) is scaled 0.8 about its centre (W/2, 384)
        const Vec2 shown = menu->doorItem->getParent()->convertToWorldSpace(menu->doorItem->getPosition());
        EXPECT_NEAR(shown.x, width / 2 + 164, 1e-3);
        EXPECT_NEAR(shown.y, 332.8f, 1e-3);
        h.tap(width / 2 + 164, 332.8f);
        EXPECT_GE(h.timeOf("sound", "snd/sfx/door_open1.mp3"), 0);
        EXPECT_FALSE(menu->doorItem->isVisible());
        EXPECT_TRUE(h.runUntilScene("counter_main", 4));
    }
}

TEST(HubsMainMenu, DoorGreetsOnceAndLeadsIntoTheCounter) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    tapNode(h, menu->doorItem);
    // The door's sound is the zero for the times below: the welcome follows 1 s later and the
    // loading scene 2 s later.
    const double tDoor = h.timeOf("sound", "snd/sfx/door_open1.mp3");
    ASSERT_GE(tDoor, 0);
    EXPECT_EQ(menu->waiter->movie->lwf->currentLabel(index_char::kInstance), "hi");
    EXPECT_FALSE(menu->doorItem->isVisible());
    // The door has a sound of its own in place of the usual button pop.
    EXPECT_FALSE(h.soundPlayed("snd/sfx/pop_small.mp3"));
    // The item is hidden after the first tap, so a second one must not open the door again or
    // start another hand-over.
    tapNode(h, menu->doorItem);
    EXPECT_EQ(count(h.sounds(), "snd/sfx/door_open1.mp3"), 1);

    ASSERT_TRUE(h.runUntilScene("counter_main", 4));
    EXPECT_NEAR(h.timeOf("sound", "snd/welcome_0.mp3") - tDoor, 1.0, kFrame / 2);
    EXPECT_NEAR(h.timeOf("scene", "LoadingScene<counter_main>") - tDoor, 2.0, kFrame / 2);
    // The shared pointer has to be cleared when the menu is destroyed, or later code would reach a
    // dead menu.
    EXPECT_EQ(index_page::sharedindex_page(), nullptr);
    EXPECT_TRUE(h.logged("index_page::~index_page()"));
    EXPECT_EQ(count(h.bridgeLines(), "hidePanelToView ()V"), 1);
}

TEST(HubsMainMenu, WaiterGreetsSpeaksAndKeepsQuietWhileThePageIsDown) {
    // The first number in a voice's name is the variant, 0 to 3, and the last is the language, 1
    // for Korean and 0 for the others. regex_match compares the whole name, so a different folder
    // or ending fails.
    struct Case {
        const char* lang;
        const char* pattern;
    } cases[] = {{"en", "snd/waiter/waiter_[0-3]_0\\.mp3"}, {"ko", "snd/waiter/waiter_[0-3]_1\\.mp3"},
                 {"zh", "snd/waiter/waiter_[0-3]_0\\.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness h(lang(c.lang));
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        // A reference to the live list, so it grows with each tap and its size can serve as a
        // mark.
        auto& calls = h.audio()->calls;
        tapNode(h, menu->waiter);
        EXPECT_EQ(menu->waiter->movie->lwf->currentLabel(index_char::kInstance), "hi");
        ASSERT_EQ(h.sounds().size(), 1u);
        EXPECT_TRUE(std::regex_match(h.sounds()[0], std::regex(c.pattern))) << h.sounds()[0];
        const unsigned first = menu->waiter->lastVoiceId;
        // Marks the end of the list before the second tap. The entry at the mark must be the stop
        // of the first voice and the next one the new voice; in the other order the two would
        // overlap.
        size_t mark = calls.size();
        tapNode(h, menu->waiter);
        ASSERT_EQ(h.sounds().size(), 2u);
        ASSERT_GE(calls.size(), mark + 2);
        EXPECT_EQ(calls[mark].op, "effect-stop");
        EXPECT_EQ(calls[mark].id, first);
        EXPECT_EQ(calls[mark + 1].op, "effect-play");

        // The flag is set by hand and no page is lowered, so nothing covers the waiter and only
        // the flag can keep him quiet.
        menu->isParentsOpen = true;
        tapNode(h, menu->waiter);
        EXPECT_EQ(h.sounds().size(), 2u);
    }
}

TEST(HubsMainMenu, VideoEndsInAFreshMenuWhateverStopsIt) {
    enum class How { TapPauses, Stopped, Completes };
    struct Case {
        How how;
        const char* line;
    } cases[] = {{How::TapPauses, "PAUSED"}, {How::Stopped, "STOPPED"}, {How::Completes, "COMPLETED"}};
    VideoContent content(2);
    ASSERT_TRUE(content.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GameHarness h(content.options());
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        // Music has to be playing beforehand, or the pause checked below would prove nothing.
        ASSERT_TRUE(engine::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
        tapNode(h, menu->videoItem);
        EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 20"), 1);
        EXPECT_FALSE(h.soundPlayed("snd/sfx/pop_small.mp3"));
        EXPECT_TRUE(musicRecord(h, "pause"));
        EXPECT_TRUE(menu->video->isVisible());
        EXPECT_TRUE(menu->video->isFullScreenEnabled());
        EXPECT_TRUE(menu->video->isKeepAspectRatioEnabled());
        h.step(0.5);
        EXPECT_TRUE(h.logged("PLAYING"));
        EXPECT_TRUE(menu->video->isPlaying());
        EXPECT_EQ(h.sceneName(), "index_page");

        // Forgets the first menu's records, so that everything checked below belongs to the
        // hand-over after the video.
        h.clearRecords();
        // The Completes case does nothing here: about 1.5 s of the 2 s video remain, well within
        // the 4 s allowed below.
        if (c.how == How::TapPauses) h.tap(512, 384);
        if (c.how == How::Stopped) menu->video->stop();
        // The running scene is called index_page already, so waiting for the name would end at
        // once. Only a new scene record shows that a second menu has arrived.
        ASSERT_TRUE(runUntilRecord(h, "scene", "index_page", 4));
        // The fresh menu has no ride, so one frame is enough for its page to be ready.
        h.frames(1);
        EXPECT_TRUE(h.logged(c.line));
        index_page* fresh = index_page::sharedindex_page();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->getPosition(), Vec2(0, 0));
        EXPECT_EQ(fresh->titleLogo, nullptr);
        EXPECT_TRUE(fresh->isParentsReady);
        EXPECT_TRUE(musicRecord(h, "play snd/bgm/bgm_1.mp3"));
        EXPECT_TRUE(engine::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
        // Comparing the complete list also rules out a second hand-over, for instance from a
        // further event as the video shuts down.
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<index_page>", "index_page"}));
    }
}

TEST(HubsMainMenu, LateVideoEventsNeverReplaceALaterScene) {
    VideoContent content(3);
    ASSERT_TRUE(content.ok());
    {
        // the door hands over while the video still plays; its end comes after the menu left
        GameHarness h(content.options());
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        tapNode(h, menu->doorItem);
        tapNode(h, menu->videoItem);
        ASSERT_TRUE(h.runUntilScene("counter_main", 4));
        // Long enough to pass the end of the 3 s video, which was still playing when the menu
        // left. A late completion would show up here as another scene or as a log line.
        h.step(3.5);
        EXPECT_EQ(h.sceneName(), "counter_main");
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<counter_main>", "counter_main"}));
        EXPECT_FALSE(h.logged("COMPLETED"));
    }
    {
        // an event arriving once another hand-over is under way leaves that one alone
        GameHarness h(content.options());
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        engine::Director::getInstance()->replaceScene(LoadingScene<counter_main>::scene());
        // The replacement has been requested but no frame has run, so the menu still exists and
        // can receive events. Neither of them may put a new menu in place of the counter.
        menu->videoEventCallback(menu->video, engine::VideoPlayer::EventType::COMPLETED);
        menu->videoEventCallback(menu->video, engine::VideoPlayer::EventType::PAUSED);
        ASSERT_TRUE(h.runUntilScene("counter_main", 3));
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<counter_main>", "counter_main"}));
    }
}

TEST(HubsMainMenu, TheIntroVideoPlaysItsSoundWhichNeverOutlivesTheMenu) {
  {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    tapNode(h, menu->videoItem);
    h.step(0.5);
    EXPECT_GE(h.timeOf("videosound", "play pemo_final.mp4"), 0);
    // A stream id of 0 means that no stream is open; the frame count shows that sound was really
    // delivered, not just started.
    EXPECT_NE(h.audio()->streamId, 0u);
    EXPECT_GT(h.audio()->streamFrames, 0u);
    // held in the background
    h.toBackground();
    EXPECT_TRUE(h.audio()->streamsSuspended);
    h.toForeground();
    EXPECT_FALSE(h.audio()->streamsSuspended);
    // a tap pauses the video and its sound
    h.tap(512, 384);
    EXPECT_GE(h.timeOf("videosound", "pause"), 0);
    // and the menu it hands over to has no sound left playing
    ASSERT_TRUE(h.runUntilScene("index_page", 4));
    EXPECT_EQ(h.audio()->streamId, 0u);
  }
  {
    // leaving the menu while the video plays stops its sound
    GameHarness h2;
    index_page* menu = enterMenu(h2);
    ASSERT_NE(menu, nullptr);
    tapNode(h2, menu->doorItem);
    tapNode(h2, menu->videoItem);
    // The sound starts with the tap itself, with no step in between, so there is something to stop
    // when the door's hand-over takes the menu away.
    EXPECT_NE(h2.audio()->streamId, 0u);
    ASSERT_TRUE(h2.runUntilScene("counter_main", 4));
    EXPECT_EQ(h2.audio()->streamId, 0u);
    EXPECT_GE(h2.timeOf("videosound", "stop"), 0);
  }
}

TEST(HubsMainMenu, ExitQuestionStacksPerBackAndOkEndsTheRun) {
    struct Case {
        const char* lang;
        const char* question;
    } cases[] = {{"en", "Are you sure want to exit?"}, {"ko", "정말 종료 하시겠습니까?"}, {"zh", "要结束游戏程序吗?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        GameHarness h(lang(c.lang));
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        h.back();
        h.back();
        // The questions come in the order they were added, so the last one lies on top.
        auto questions = findAll<popup_message>(running());
        ASSERT_EQ(questions.size(), 2u);
        for (popup_message* q : questions) {
            EXPECT_EQ(q->getIndex(), 2);
            auto* label = findFirst<engine::Label>(q);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), c.question);
        }
        h.step(0.4);
        tapNode(h, findAll<engine::MenuItemImage>(questions[1]).at(1));  // NO on the top one
        // Closing the top question must leave the one beneath it in place. questions[1] points to
        // a closed popup from here on and must not be used.
        EXPECT_EQ(findAll<popup_message>(running()), std::vector<popup_message*>{questions[0]});
        EXPECT_EQ(count(h.sounds(), "snd/sfx/pop_small.mp3"), 1);
        EXPECT_FALSE(engine::Director::getInstance()->hasEnded());

        tapNode(h, findAll<engine::MenuItemImage>(questions[0]).at(0));  // OK
        // The pop count rises from 1 to 2, so each answer sounds once, and only OK ends the run.
        EXPECT_EQ(count(h.sounds(), "snd/sfx/pop_small.mp3"), 2);
        EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
        EXPECT_TRUE(h.logged("popup_message::~popup_message()"));
    }
}

TEST(HubsMainMenu, RunsTheMainMenuFormOfThePromotionPick) {
    // The last two cases lie one day apart and fix the first day on which a promotion is picked.
    struct Case {
        const char* date;
        bool picks;
    } cases[] = {{"2026-06-15T10:00:00", true}, {"2016-12-21T10:00:00", false}, {"2016-12-22T10:00:00", true}};
    for (const Case& c : cases) {
        // Several seeds are tried because the pick is random; whichever form comes up, the total
        // has to be the same.
        for (long seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.date) + " seed " + std::to_string(seed));
            GameHarness::Options o;
            o.date = c.date;
            o.seed = seed;
            GameHarness h(o);
            buildMenu(h, false);
            index_page* menu = index_page::sharedindex_page();
            ASSERT_NE(menu, nullptr);
            int placed = 0;
            for (engine::Node* n : menu->getChildren())
                if (dynamic_cast<shop_icn*>(n) || dynamic_cast<tarvo_banner*>(n)) {
                    ++placed;
                    EXPECT_EQ(n->getLocalZOrder(), 990);
                    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
                }
            // A promotion can appear as an icon, as a banner or as a native panel, which is not in
            // the scene and shows only as a bridge call. Adding all three proves that exactly one
            // was placed, or none on the early date.
            placed += count(h.bridgeLines(), "addPanelToView ()V");
            EXPECT_EQ(placed, c.picks ? 1 : 0);
        }
    }
}
