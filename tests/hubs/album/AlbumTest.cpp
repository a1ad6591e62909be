/*
 * Drives the history album through its real buttons and checks what it shows, stores, plays and
 * logs. A test either starts from AlbumRun, which opens the album over the counter with given
 * counts, or sets up its own harness when it needs another hub, a settings file or several
 * openings. The timing checks share one pattern: take the time of a recorded sound, then step to
 * just before and just after the expected change. A tap on the lock pays at once, the page opens 1
 * s later and the cover then fades; an ordinary page turn settles after 0.3 s.
 */
#include <gtest/gtest.h>

#include "engine/base/RefPtr.h"

#include <memory>
#include <string>
#include <vector>

#include "../../frame/TempDir.h"
#include "HubStage.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "hubs/counter_main.h"
#include "hubs/kitchen_main.h"
#include "hubs/locks.h"

using namespace hubstage;

namespace {

// The last number follows the language: 0 here, 1 for Korean.
const char* const kLockedVoiceEn = "snd/suchef/history_open_0_0.mp3";

// A run with the counter on stage, "history" and "money" stored, and the album open on it.
struct AlbumRun {
    // The counts are stored before the album opens, because it picks its first page from them. The
    // records are cleared in between, so they hold only what the opening caused.
    explicit AlbumRun(int history, int money, const GameHarness::Options& o = screen(1024)) : h(o) {
        enter<counter_main>(h);
        setStored("history", history);
        setStored("money", money);
        h.clearRecords();
        a = openAlbum(h);
    }
    GameHarness h;
    // Not owned: the scene holds the album, so this pointer must not be used once the album has
    // closed. Null when the album did not open.
    history_main* a = nullptr;
};

// Counts the star sprites on the cover, one for each 5 coins of the price; 0 when there is no
// cover.
int stars(history_main* a) { return a->cover ? int(showing(a->cover, "img/album/vorlin_his_star_5.png").size()) : 0; }

void tapLock(GameHarness& h, history_main* a) {
    // A fatal assertion leaves only this helper; the calling test runs on.
    ASSERT_NE(a->lock, nullptr);
    tapNode(h, a->lock);
}

// Taps an arrow and lets the turn finish.
void turn(GameHarness& h, engine::MenuItemImage* arrow) {
    tapNode(h, arrow);
    // Longer than the 0.3 s during which further arrow taps are ignored, so the next turn is
    // accepted.
    h.step(0.4);
}

// The album's close button.
engine::MenuItemImage* closeItem(history_main* a) {
    // Found by elimination: the first image item under the book that is neither arrow. Another
    // such button placed before it would be returned instead.
    for (auto* item : findAll<engine::MenuItemImage>(a->book))
        if (item != a->leftArrow && item != a->rightArrow) return item;
    return nullptr;
}

// Compares the end of the path, so page 1 does not match a language variant such as
// vorlin_history_1_2.png.
bool topShows(history_main* a, int page) {
    return shows(a->topPage, "img/album/vorlin_history_" + std::to_string(page) + ".png");
}

}  // namespace

// Pages 1 to 4 cost 5 coins and later ones 10. The cases sit on both sides of each price: 5 coins
// buy page 1 and 4 do not, 10 buy page 5 and 9 do not.
TEST(HubsAlbum, PurchasesTakeThePriceOfTheNextPageOrAreRefused) {
    struct Case {
        int history, money;
        const char* lang;
        bool buys;
        int stars;
        const char* refusalVoice;
    } cases[] = {
        {0, 5, "en", true, 1, nullptr},  {0, 4, "en", false, 1, kLockedVoiceEn},
        {0, 4, "ko", false, 1, "snd/suchef/history_open_0_1.mp3"},
        {4, 9, "en", false, 2, kLockedVoiceEn}, {4, 10, "en", true, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.history) + " pages, " + std::to_string(c.money) + " coins, " + c.lang);
        AlbumRun run(c.history, c.money, screen(1024, c.lang));
        GameHarness& h = run.h;
        history_main* a = run.a;
        ASSERT_NE(a, nullptr);
        // The album opens on the last page bought. With 4 bought that is page 4, and one turn
        // leads to the covered page 5; with none bought the cover of page 1 is already there.
        if (c.history > 0) turn(h, a->rightArrow);  // on to the first page not bought
        ASSERT_TRUE(a->isHidden);
        EXPECT_EQ(a->currentPage, c.history + 1);
        EXPECT_EQ(stars(a), c.stars);
        EXPECT_FALSE(a->rightArrow->isVisible());
        EXPECT_EQ(a->coinCounter->getString(), std::to_string(c.money));

        h.clearRecords();
        tapLock(h, a);
        if (!c.buys) {
            EXPECT_EQ(h.sounds(), (std::vector<std::string>{"snd/sfx/boing_1.mp3", c.refusalVoice}));
            EXPECT_EQ(label(a->lock, locks::kInstance), "locked");
            // Waits past the 1 s after which a paid page would open, so a refusal that still
            // opened it would show.
            h.step(1.5);
            EXPECT_TRUE(a->isHidden);
            EXPECT_NE(a->cover, nullptr);
            EXPECT_EQ(stored("money"), c.money);
            EXPECT_EQ(stored("history"), c.history);
            continue;
        }
        // The price belongs to the page after those bought: a count of 3 buys page 4 for 5 coins,
        // a count of 4 buys page 5 for 10.
        const int price = c.history < 4 ? 5 : 10;
        EXPECT_EQ(h.sounds(), (std::vector<std::string>{"snd/sfx/cash.mp3", "snd/sfx/children.mp3"}));
        EXPECT_EQ(label(a->lock, locks::kInstance), "open");
        EXPECT_EQ(stored("money"), c.money - price);
        EXPECT_EQ(a->coinCounter->getString(), std::to_string(c.money - price));
        EXPECT_EQ(stored("history"), c.history + 1);  // counted with the coins
        // Read before the records are cleared below, since timeOf would then find no sound and
        // return -1.
        const double paid = h.timeOf("sound", "snd/sfx/cash.mp3");
        // a second tap while the page opens: the coins left are short, but the page is paid
        // for, so no refusal and no second payment
        h.clearRecords();
        tapLock(h, a);
        EXPECT_TRUE(h.sounds().empty());
        EXPECT_EQ(label(a->lock, locks::kInstance), "open");
        EXPECT_EQ(stored("money"), c.money - price);
        // Two frames on either side of the 1 s mark pin the opening down while leaving room for
        // rounding to whole frames.
        stepTo(h, paid + 1.0 - 2 * kFrame);
        EXPECT_TRUE(a->isHidden);
        EXPECT_NE(a->cover, nullptr);
        EXPECT_FALSE(a->rightArrow->isVisible());
        stepTo(h, paid + 1.0 + 2 * kFrame);
        EXPECT_FALSE(a->isHidden);
        EXPECT_FALSE(a->isBuying);
        EXPECT_EQ(a->cover, nullptr);
        EXPECT_TRUE(a->rightArrow->isVisible());
        EXPECT_EQ(a->myIdx, c.history + 1);
        EXPECT_EQ(a->currentPage, c.history + 1);  // the page just bought stays
    }
}

// Four pages at 5 coins and eight at 10 make 20 + 80 = 100, so the purse is empty exactly at page
// 12.
TEST(HubsAlbum, TheTwelvePagesCostOneHundredCoins) {
    AlbumRun run(0, 100);
    GameHarness& h = run.h;
    history_main* a = run.a;
    ASSERT_NE(a, nullptr);
    for (int page = 1; page <= 12; ++page) {
        SCOPED_TRACE(page);
        // Page 1 is on show from the start; after each purchase the album stays on the page
        // bought, so one turn reaches the next cover.
        if (page > 1) turn(h, a->rightArrow);
        ASSERT_TRUE(a->isHidden);
        EXPECT_EQ(stars(a), page <= 4 ? 1 : 2);
        tapLock(h, a);
        // The page has to be open before the next round, because the right arrow is hidden while
        // the cover is on.
        h.step(1.1);
        EXPECT_EQ(stored("history"), page);
    }
    EXPECT_EQ(stored("money"), 0);
    EXPECT_FALSE(a->rightArrow->isVisible());
    EXPECT_EQ(a->currentPage, 12);

    // all bought: page 12, nothing to the right, no cover
    tapNode(h, closeItem(a));
    // The album leaves the scene within these frames; from here on the old pointer is dead and the
    // album is opened anew.
    h.frames(2);
    ASSERT_EQ(album(), nullptr);
    history_main* again = openAlbum(h);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->currentPage, 12);
    EXPECT_TRUE(topShows(again, 12));
    EXPECT_FALSE(again->rightArrow->isVisible());
    EXPECT_TRUE(again->leftArrow->isVisible());
    EXPECT_EQ(again->cover, nullptr);
}

// Stored counts are clamped for display: 20 pages open at page 12, -3 pages at the cover of page
// 1, and -5 coins read as 0.
TEST(HubsAlbum, OpeningShowsThePagesBoughtAndStoredCountsOutOfRangeStayInside) {
    struct Case {
        int history, money;
        int page;          // shown at opening
        bool covered;
        bool left, right;  // arrows shown
        const char* coins; // coin counter, when covered
    } cases[] = {
        {0, 7, 1, true, false, false, "7"},   {1, 0, 1, false, false, true, nullptr},
        {12, 0, 12, false, true, false, nullptr}, {20, 50, 12, false, true, false, nullptr},
        {-3, 5, 1, true, false, false, "5"},  {0, -5, 1, true, false, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.history) + " pages, " + std::to_string(c.money) + " coins");
        AlbumRun run(c.history, c.money);
        history_main* a = run.a;
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(run.h.logged("myIdx [" + std::to_string(std::clamp(c.history, 0, 12)) + "]"));
        EXPECT_EQ(a->currentPage, c.page);
        EXPECT_TRUE(topShows(a, c.page));
        EXPECT_EQ(a->isHidden, c.covered);
        EXPECT_EQ(a->cover != nullptr, c.covered);
        EXPECT_EQ(a->leftArrow->isVisible(), c.left);
        EXPECT_EQ(a->rightArrow->isVisible(), c.right);
        // Without a cover there is no lock to tap, so the purchase below applies to covered cases
        // only.
        if (!c.covered) continue;
        EXPECT_EQ(a->coinCounter->getString(), c.coins);
        // buying from a stored count below 0 writes a count in range
        tapLock(run.h, a);
        run.h.step(1.1);
        if (c.money >= 5) {
            // Counted from the clamped value: a stored -3 becomes 1, not -2.
            EXPECT_EQ(stored("history"), 1);
            EXPECT_EQ(stored("money"), c.money - 5);
        } else {
            // A refused tap writes nothing back, so -5 coins stay stored although the counter
            // shows 0.
            EXPECT_EQ(stored("history"), c.history);
            EXPECT_EQ(stored("money"), c.money);
        }
    }
}

TEST(HubsAlbum, ArrowsTurnBoughtPagesWithAGuardAndLeadOnToTheCover) {
    // Three pages bought and no coins: the album opens on page 3, and the right arrow still shows
    // because it leads to the cover of page 4.
    AlbumRun run(3, 0);
    GameHarness& h = run.h;
    history_main* a = run.a;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->leftArrow->isVisible());
    EXPECT_TRUE(a->rightArrow->isVisible());

    h.clearRecords();
    tapNode(h, a->leftArrow);
    const double turned = h.timeOf("sound", "snd/sfx/pop_small.mp3");
    // Without the sound the time would be -1 and the steps below would return at once, checking
    // nothing.
    ASSERT_GE(turned, 0);
    EXPECT_EQ(a->currentPage, 2);
    EXPECT_TRUE(a->isTurning);
    // During the turn the new page lies underneath; the top page shows it only once the turn has
    // ended.
    EXPECT_TRUE(shows(a->underPage, "img/album/vorlin_history_2.png"));
    tapNode(h, a->leftArrow);  // within 0.3 s: ignored
    EXPECT_EQ(a->currentPage, 2);
    EXPECT_EQ(count(h.sounds(), "snd/sfx/pop_small.mp3"), 1);
    // This line is logged when the turn settles, so its absence and then presence bracket the 0.3
    // s.
    const std::string reset2 = "history_main::resetContents currentPage[2]";
    stepTo(h, turned + 0.3 - 2 * kFrame);
    EXPECT_FALSE(h.logged(reset2));
    stepTo(h, turned + 0.3 + 2 * kFrame);
    EXPECT_TRUE(h.logged(reset2));
    EXPECT_FALSE(a->isTurning);
    EXPECT_TRUE(topShows(a, 2));

    turn(h, a->leftArrow);
    EXPECT_EQ(a->currentPage, 1);
    EXPECT_FALSE(a->leftArrow->isVisible());
    turn(h, a->rightArrow);
    turn(h, a->rightArrow);
    EXPECT_EQ(a->currentPage, 3);
    EXPECT_FALSE(a->isHidden);

    // on to page 4, not bought: the cover carries the coins held now
    setStored("money", 7);
    h.clearRecords();
    // A bare tap instead of turn(), so that the cover can be checked before any settling time has
    // passed.
    tapNode(h, a->rightArrow);
    EXPECT_TRUE(h.logged("ishidden"));
    EXPECT_TRUE(a->isHidden);
    ASSERT_NE(a->cover, nullptr);
    // The 7 coins were stored after the album opened, so the cover must read the store when it is
    // put up.
    EXPECT_EQ(a->coinCounter->getString(), "7");
    EXPECT_FALSE(a->rightArrow->isVisible());
    h.frames(2);
    EXPECT_TRUE(h.logged("history_main::resetContents currentPage[4]"));  // at once
    EXPECT_FALSE(a->isTurning);

    // back off the cover: it goes at once
    tapNode(h, a->leftArrow);
    EXPECT_EQ(a->cover, nullptr);
    EXPECT_FALSE(a->isHidden);
    EXPECT_EQ(a->currentPage, 3);
    EXPECT_TRUE(a->rightArrow->isVisible());
    EXPECT_TRUE(showing(a->book, "img/album/vorlin_his_obj_12.png").empty());
}

// The intro voice has its own file for Chinese, 2, and Korean, 1, unlike the refusal voice, whose
// number differs for Korean only.
TEST(HubsAlbum, IntroVoiceOncePerRunAnalyticsAtEachOpeningAndTheFlagWithTheAlbum) {
    {
        // The enclosing block ends this run before the next harness is built, since both use the
        // same platform.
        GameHarness h(screen(1024, "zh"));
        enter<counter_main>(h);
        history_main* a = openAlbum(h);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(popupOpen());
        EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 11"), 1);
        EXPECT_EQ(count(h.sounds(), "snd/suchef/history_2.mp3"), 1);
        EXPECT_EQ(a->book->getPosition(), engine::Vec2(512, 768 / 2 - 30));
        EXPECT_TRUE(shows(a->topPage, "img/album/vorlin_history_1_2.png"));
        // close button: click, flag cleared, sounds stopped, album gone
        h.clearRecords();
        // Only calls from this index on belong to the closing tap; the opening has made calls of
        // its own.
        const size_t callsBefore = h.audio()->calls.size();
        ASSERT_NE(closeItem(a), nullptr);
        tapNode(h, closeItem(a));
        EXPECT_EQ(h.sounds(), std::vector<std::string>{"snd/sfx/pop_small.mp3"});
        // The flag is already down right after the tap, before the frames in which the album is
        // removed.
        EXPECT_FALSE(popupOpen());
        h.frames(2);
        EXPECT_EQ(album(), nullptr);
        EXPECT_TRUE(h.logged("history_main::~history_main()"));
        bool stoppedAll = false;
        for (size_t i = callsBefore; i < h.audio()->calls.size(); ++i)
            stoppedAll |= h.audio()->calls[i].op == "effect-stop-all";
        EXPECT_TRUE(stoppedAll);

        ASSERT_NE(openAlbum(h), nullptr);
        // the second opening of the run: analytics again, no intro voice
        EXPECT_EQ(count(h.bridgeLines(), "trackEvent (I)V 11"), 1);
        for (const std::string& s : h.sounds()) EXPECT_EQ(s.find("snd/suchef/history_"), std::string::npos) << s;
    }
    GameHarness next(screen(1024, "ko"));  // a new run plays it again
    enter<counter_main>(next);
    ASSERT_NE(openAlbum(next), nullptr);
    EXPECT_EQ(count(next.sounds(), "snd/suchef/history_1.mp3"), 1);
}

// The popup flag sits in the shared Management object and so outlives the hub. Here the Back key
// leaves the hub with the album still open, and the next hub's album button must work again.
TEST(HubsAlbum, LeavingWithTheHubClearsTheFlagSoTheNextHubAnswers) {
    GameHarness h;
    enter<kitchen_main>(h);
    ASSERT_NE(openAlbum(h), nullptr);
    EXPECT_TRUE(popupOpen());
    h.back();
    EXPECT_TRUE(h.runUntilScene("index_page", 4));
    EXPECT_FALSE(popupOpen());
    EXPECT_TRUE(h.logged("history_main::~history_main()"));
    enter<counter_main>(h);
    EXPECT_NE(openAlbum(h), nullptr);
    EXPECT_TRUE(popupOpen());
}

// The coins are taken at the paying tap; the page is counted with them, so nothing that
// ends the album before its page opens 1 s later can lose it.
TEST(HubsAlbum, APageBoughtJustBeforeTheAlbumGoesStaysBought) {
    enum class Ending { Close, BackKey };
    for (Ending ending : {Ending::Close, Ending::BackKey}) {
        SCOPED_TRACE(ending == Ending::Close ? "close" : "back key");
        TempDir dir;
        GameHarness::Options o = screen(1024);
        // A file in place of the in-memory store lets the second harness read what the first one
        // saved. The folder is declared outside the inner block so that it lasts through both
        // runs.
        o.settingsFile = dir.file("settings");
        {
            GameHarness h(o);
            enter<counter_main>(h);
            setStored("history", 0);
            // 6 coins pay the 5 for page 1 and leave 1, the amount the next launch must find.
            setStored("money", 6);
            history_main* a = openAlbum(h);
            ASSERT_NE(a, nullptr);
            tapLock(h, a);
            // Well inside the 1 s before the page opens, so the album ends with the purchase paid
            // but not yet shown.
            h.step(0.3);
            if (ending == Ending::Close) tapNode(h, closeItem(a));
            else h.back();
            // Runs past the moment the page would have opened, so anything still scheduled for the
            // closed album would have its turn.
            h.step(2);
            EXPECT_EQ(album(), nullptr);
            EXPECT_FALSE(popupOpen());
        }
        GameHarness h(o);  // the next launch
        EXPECT_EQ(stored("history"), 1);
        EXPECT_EQ(stored("money"), 1);
        enter<counter_main>(h);
        history_main* a = openAlbum(h);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->cover, nullptr);
        EXPECT_EQ(a->currentPage, 1);
        EXPECT_TRUE(a->rightArrow->isVisible());
    }
}

// Starts with 1 page and 15 coins: page 2 leaves 10 and page 3 leaves 5. A second charge for page
// 2 would show in either sum.
TEST(HubsAlbum, TurningAwayWhileThePageOpensLeavesNoCoverToLiftAndNoSecondPurchase) {
    AlbumRun run(1, 15);
    GameHarness& h = run.h;
    history_main* a = run.a;
    ASSERT_NE(a, nullptr);
    turn(h, a->rightArrow);
    ASSERT_TRUE(a->isHidden);
    tapLock(h, a);
    EXPECT_EQ(stored("money"), 10);
    h.clearRecords();
    tapLock(h, a);  // a second tap while the page opens: no refusal, no second payment
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(label(a->lock, locks::kInstance), "open");
    EXPECT_EQ(stored("money"), 10);

    // Leaves the covered page while its opening is still pending; the cover and the buying state
    // must both end with this tap.
    tapNode(h, a->leftArrow);
    EXPECT_EQ(a->cover, nullptr);
    EXPECT_FALSE(a->isBuying);
    // The pending opening must not pull the album back to page 2 when its time comes.
    h.step(1.5);  // past the opening
    EXPECT_EQ(stored("history"), 2);
    EXPECT_EQ(a->currentPage, 1);
    EXPECT_TRUE(topShows(a, 1));

    // page 2 is bought; page 3 is next, at 5 coins
    h.clearRecords();
    turn(h, a->rightArrow);
    // That line is logged on turning to a covered page, so its absence shows that page 2 counts as
    // bought.
    EXPECT_FALSE(h.logged("ishidden"));
    EXPECT_FALSE(a->isHidden);
    EXPECT_TRUE(topShows(a, 2));
    EXPECT_TRUE(a->rightArrow->isVisible());
    turn(h, a->rightArrow);
    ASSERT_TRUE(a->isHidden);
    EXPECT_EQ(a->currentPage, 3);
    EXPECT_EQ(a->price, 5);
    EXPECT_EQ(a->coinCounter->getString(), "10");
    tapLock(h, a);
    h.step(1.1);
    EXPECT_EQ(stored("history"), 3);
    EXPECT_EQ(stored("money"), 5);
}

TEST(HubsAlbum, EverythingOnTheCoverFadesWithIt) {
    AlbumRun run(0, 10);
    GameHarness& h = run.h;
    history_main* a = run.a;
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isHidden);
    // The album lets go of its cover when the fade starts, so the test holds its own references to
    // keep the three nodes valid.
    engine::RefPtr<engine::Node> star(a->star), movie(a->lock->movie), digits(a->coinCounter);
    tapLock(h, a);
    const double paid = h.timeOf("sound", "snd/sfx/cash.mp3");
    ASSERT_GE(paid, 0);
    stepTo(h, paid + 1.0 + 0.15);  // half way through the cover's fade
    // Half of 255 is about 127. The bounds 90 and 170 allow some frames of drift, yet a node that
    // stayed opaque or had already vanished would fail.
    for (engine::Node* n : {star.get(), movie.get(), digits.get()}) {
        EXPECT_GT(n->getDisplayedOpacity(), 90);
        EXPECT_LT(n->getDisplayedOpacity(), 170);
    }
}
