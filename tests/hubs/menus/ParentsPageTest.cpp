/*
 * Drives the grown-ups' page, which hangs above the main menu and slides down over it once the
 * gate's question is answered. Each run enters a fresh menu with enterMenu, takes the page from it
 * and reads results from the harness's records of bridge calls and sounds. The page's state is
 * spread over its position, the scroll offset and the menu's isParentsOpen flag, and the first
 * test follows all three through opening, closing and reopening. The others cover what each
 * language shows and what of the menu still answers beneath the lowered page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "engine/ui/ScrollView.h"
#include "frame/popup_message.h"
#include "hubs/parents.h"

using namespace menus;
using engine::Vec2;

namespace {

// Finds an item by the end of its picture's path and returns the first match, depth first. An item
// whose normal image is not a sprite becomes null in the cast, which shows() answers with false.
engine::MenuItemImage* itemShowing(engine::Node* root, const std::string& picture) {
    for (auto* item : findAll<engine::MenuItemImage>(root))
        if (shows(dynamic_cast<engine::Sprite*>(item->getNormalImage()), picture)) return item;
    return nullptr;
}

// The two information pages: the content's sprites outside the link menus.
std::vector<engine::Sprite*> infoPages(parents* page) {
    std::vector<engine::Sprite*> out;
    // Direct children only: findAll would also return the sprites inside the link menus. The order
    // is that of the content's child list, which the callers rely on for pages[0] and pages[1].
    for (engine::Node* n : page->content->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(n)) out.push_back(s);
    return out;
}

}  // namespace

TEST(HubsParentsPage, SlidesDownLinksActOnlyWhileDownAndCloseSetsTheOffset) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    parents* page = menu->parentsPage;
    ASSERT_NE(page, nullptr);
    engine::ScrollView* scroll = page->scroll;
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getViewSize(), engine::Size(1024, 655));
    EXPECT_EQ(scroll->getContentSize(), engine::Size(1024, 3000));
    // Lower than 655 - 3000 = -2345, where the content's top would meet the view's top, so the
    // page first opens with 55 points free above the content.
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -2400));
    EXPECT_EQ(scroll->getDirection(), engine::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(scroll->isClippingToBounds());
    EXPECT_TRUE(scroll->isBounceable());
    EXPECT_EQ(scroll->getContainer(), page->content);

    // `at` is the position of the item's menu in the content and also the point tapped on screen.
    // `handler` allows a call without any touch, and `bridge` lists the expected lines in order.
    struct Link {
        const char* picture;
        Vec2 at;
        void (parents::*handler)(engine::Ref*);
        std::vector<std::string> bridge;
    } links[] = {
        {"img/parents/banner02.png", Vec2(512, 90), &parents::callbackReview, {"trackEvent (I)V 201", "openreview ()V"}},
        {"img/parents/banner01.png", Vec2(512, 245), &parents::callbackapp,
         {"trackEvent (I)V 202", "openrecompanyapp ()V"}},
        {"img/parents/parents_bt_facebook.png", Vec2(512 - 80, 380), &parents::callbackface,
         {"trackEvent (I)V 203", "openfacebook ()V"}},
        {"img/parents/parents_bt_home.png", Vec2(512 + 80, 380), &parents::callbackhome,
         {"trackEvent (I)V 200", "openhome ()V"}},
    };
    // parked: the links do nothing
    for (const Link& l : links) (page->*l.handler)(nullptr);
    // The handlers were called directly, so it is they that refuse while the page is up, not the
    // touch handling.
    EXPECT_TRUE(h.bridgeLines().empty());
    EXPECT_TRUE(h.sounds().empty());

    // lowered through the gate: it moves to (0, 0) over 0.15 s (from the frame of the answer)
    tapNode(h, menu->parentsItem);
    popup_gate* gate = findFirst<popup_gate>(running());
    ASSERT_NE(gate, nullptr);
    answer(h, gate, true);
    const double lowered = h.time();
    // Halfway through the slide the page must be strictly between its two ends, which rules out a
    // jump.
    stepTo(h, lowered + 0.075);
    EXPECT_GT(page->getPositionY(), 0);
    EXPECT_LT(page->getPositionY(), 768);
    stepTo(h, lowered + 0.15);
    EXPECT_EQ(page->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(menu->isParentsOpen);
    // The gate has cleared the popup flag, and the lowered page does not count as a popup itself.
    EXPECT_FALSE(Management::isPopupOpen());

    // scrolled to its end, each link clicks, then its call sends its code before the activity call
    scroll->setContentOffset(Vec2(0, 0), false);
    // With the page at (0, 0) and the offset at zero, content and screen coordinates agree: the
    // banner at content (512, 245) is tapped at screen (512, 245).
    for (const Link& l : links) {
        SCOPED_TRACE(l.picture);
        engine::MenuItemImage* item = itemShowing(page->content, l.picture);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getParent()->getPosition(), l.at);
        EXPECT_EQ(item->getParent()->getLocalZOrder(), 12);
        // Cleared for each link, because the whole lists are compared below.
        h.clearRecords();
        h.tap(l.at.x, l.at.y);
        EXPECT_EQ(h.bridgeLines(), l.bridge);
        EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/sfx/pop_small.mp3"});
    }

    // close: flags cleared, raised over 0.15 s, the offset 30 points up
    engine::MenuItemImage* close = itemShowing(page, "img/parents/btn_x.png");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getParent()->getPosition(), Vec2(50, 768 - 50));
    h.clearRecords();
    tapNode(h, close);
    const double closed = h.time();
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/sfx/pop_small.mp3"});
    EXPECT_FALSE(Management::isPopupOpen());
    EXPECT_FALSE(menu->isParentsOpen);
    // The offset is set outright, not moved by 30: it was 0 after the scrolling above and is -2370
    // at once, before the page has finished rising.
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -2370));
    stepTo(h, closed + 0.15);
    EXPECT_EQ(page->getPosition(), Vec2(0, 768));
    for (const Link& l : links) (page->*l.handler)(nullptr);
    // The records were last cleared before the close button was tapped, so this also shows that
    // closing sends nothing over the bridge.
    EXPECT_TRUE(h.bridgeLines().empty());

    // lowered again, the content stays 30 points higher than at the first opening
    ASSERT_TRUE(lowerPage(h, menu));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -2370));
}

TEST(HubsParentsPage, PicturesAndLinksByMarketAndLanguage) {
    struct Case {
        const char* lang;
        const char* page1;
        const char* page2;
        // Whether the review and apps links show. The home and facebook links are visible in all
        // three cases.
        bool storeLinks;
    } cases[] = {
        {"en", "img/parents/kelm_parents1_0.png", "img/parents/kelm_parents2_0.png", true},
        {"ko", "img/parents/kelm_parents1_1.png", "img/parents/kelm_parents2_1.png", true},
        {"zh", "img/parents/kelm_parents1_0_c.png", "img/parents/kelm_parents2_0_c.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The language is a start option, so each case needs a game of its own.
        GameHarness h(lang(c.lang));
        index_page* menu = enterMenu(h);
        ASSERT_NE(menu, nullptr);
        parents* page = menu->parentsPage;
        auto pages = infoPages(page);
        // Must stop the test on failure, since both entries are indexed below.
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(shows(pages[0], c.page1));
        EXPECT_TRUE(shows(pages[1], c.page2));
        EXPECT_EQ(pages[0]->getPosition(), Vec2(512, 2020));
        EXPECT_EQ(pages[1]->getPosition(), Vec2(512, 740));
        EXPECT_EQ(page->reviewItem->isVisible(), c.storeLinks);
        EXPECT_EQ(page->appItem->isVisible(), c.storeLinks);
        EXPECT_TRUE(itemShowing(page->content, "img/parents/parents_bt_home.png")->isVisible());
        EXPECT_TRUE(itemShowing(page->content, "img/parents/parents_bt_facebook.png")->isVisible());
    }
}

TEST(HubsParentsPage, WithThePageDownTheDoorTheVideoAndBackStillAnswer) {
    const float widths[] = {1024, 1366};
    for (float w : widths) {
        SCOPED_TRACE(w);
        GameHarness::Options o;
        o.width = w;
        o.height = 768;
        {
            // The door leads away from the menu, so Back and the video button get a second game in
            // the next block, started after this one has ended.
            GameHarness h(o);
            index_page* menu = enterMenu(h);
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(lowerPage(h, menu));
            // The door's offset from the centre is already scaled: 332.8 is 384 - 0.8 * 64. Only x
            // depends on the width, so a width of 1366 puts the door at 683 + 164 = 847.
            const float W = engine::Director::getInstance()->getVisibleSize().width;
            // the door as it shows on screen: its menu scaled 0.8 about the screen's centre
            h.tap(W / 2 + 164, 332.8f);
            EXPECT_TRUE(h.soundPlayed("snd/sfx/door_open1.mp3"));
            EXPECT_TRUE(h.runUntilScene("counter_main", 4));
        }
        {
            GameHarness h(o);
            index_page* menu = enterMenu(h);
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(lowerPage(h, menu));
            h.back();
            auto questions = findAll<popup_message>(running());
            ASSERT_EQ(questions.size(), 1u);
            tapNode(h, findAll<engine::MenuItemImage>(questions[0]).at(1));  // NO
            // Searched afresh, because the pointer in `questions` may not be used once the popup
            // is gone.
            ASSERT_TRUE(findAll<popup_message>(running()).empty());
            tapNode(h, menu->videoItem);
            EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 20"), 1);
        }
    }
}
