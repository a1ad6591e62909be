#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Game2Support.h"
#include "engine/lwf/LWF.h"
#include "engine/texture/SpriteFrame.h"
#include "games/game2/game2_ending.h"

using namespace game2test;
using engine::Vec2;

namespace {

// The stage is 768 high at both widths used here, 1024 and 1366.
constexpr float H = 768;

// The format must take exactly two ints. With 3 and 0, "snd/npc/npc_bey_%d_%d.mp3" gives
// "snd/npc/npc_bey_3_0.mp3".
std::string voice(const char* format, int a, int b) {
    char name[128];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

int storedRow() { return int(Settings::stored(Settings::game2_idx)); }
// Writes the value without limiting it, so that a test can store a row outside 0 to 99.
void storeRow(long long v) { setStored("game2_idx", int(v)); }

// Box and height of each customer id, 1..8.
struct Place {
    // w and h are the size of the box and y its position on the layer. The box is centred there,
    // so customer 1 covers y 150 to 690.
    int id;
    float w, h, y;
};
const Place kPlaces[] = {{1, 380, 540, 420}, {2, 380, 540, 420}, {3, 380, 540, 420}, {4, 380, 570, 420},
                         {5, 430, 500, 370}, {6, 500, 500, 370}, {7, 330, 500, 370}, {8, 330, 500, 370}};

}  // namespace

TEST(Game2Till, AFreshStoreServesRowsZeroOneAndTwoToThreeShuffledCustomers) {
    GameHarness::Options o;
    o.width = 1366;
    Till t(o);
    // the shuffle: 24 swaps of two draws each, after the voice's one draw
    srand48(7);
    // Skips the voice's draw; without it each swap below would use the wrong pair of numbers.
    lrand48();
    int order[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int n = 0; n < 24; ++n) {
        // The declarators are evaluated left to right, so a takes the first draw and b the second.
        // Two calls as arguments of one function would have no such fixed order.
        const int a = int(lrand48() % 8), b = int(lrand48() % 8);
        std::swap(order[a], order[b]);
    }
    // The loop below relies on this order to name each customer, so a mismatch ends the test here.
    ASSERT_TRUE(std::equal(order, order + 8, till()->npcOrder));
    std::vector<std::string> shuffles;
    for (const std::string& l : t.h.logLines())
        if (l.rfind("shuffle = ", 0) == 0) shuffles.push_back(l);
    EXPECT_EQ(shuffles, (std::vector<std::string>{"shuffle = " + std::to_string(order[0]),
                                                  "shuffle = " + std::to_string(order[1]),
                                                  "shuffle = " + std::to_string(order[2])}));

    // The change due is 2, 3 and 4, paid with as many one-coins.
    const struct {
        int price, payment;
    } rows[] = {{3, 5}, {2, 5}, {1, 5}};
    std::vector<double> pressed;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        t.waitForTray();
        game2_npc* npc = till()->curNpc;
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->npcId, order[i]);
        EXPECT_EQ(labelText(till()->priceTag), "$" + std::to_string(rows[i].price));
        EXPECT_EQ(labelText(till()->priceBag), std::to_string(rows[i].price));
        EXPECT_EQ(labelText(till()->paymentBag), std::to_string(rows[i].payment));
        // the hint comes with the first coin of the visit only
        t.toggle(1);
        EXPECT_EQ(till()->knobHint->isVisible(), i == 0);
        // Takes the coin back, so the sum is 0 again. Left on, it would be switched off by
        // payRight, whose first tap goes to the same coin, and the payment would fall short.
        t.toggle(1);
        // Toggling coins leaves the row alone; it moves with the right payment.
        EXPECT_EQ(storedRow(), i);
        t.payRight();
        EXPECT_TRUE(t.h.logged("right"));
        EXPECT_EQ(storedRow(), i + 1);
        // Must be read before the records are cleared in the next step.
        pressed.push_back(t.h.timeOf("log", "right"));
        t.h.clearRecords();
    }
    // the third customer leaves 4 s after the press, the ending follows 2 s later
    ASSERT_TRUE(t.h.runUntilScene("game2_ending", 8));
    EXPECT_NEAR(t.h.timeOf("scene", "LoadingScene<game2_ending>") - pressed[2], 6, 1.5 * kFrame);
    EXPECT_EQ(storedRow(), 3);
    const double e0 = t.h.timeOf("scene", "game2_ending");
    // The ending pays its coins at 4.5 s on its own clock, hence the new start time e0.
    stepTo(t.h, e0 + 4.5 + kFrame);
    EXPECT_EQ(stored("money"), 3);
}

TEST(Game2Till, EachCustomerWalksUpInItsOwnBoxAndHeight) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.id);
        GameHarness::Options o;
        o.width = 1366;
        Till t(o);
        // Replacing the id works here because the customer is not created until 3 s after the
        // scene begins.
        till()->npcOrder[0] = p.id;
        stepTo(t.h, t.t0 + 3 + kFrame);
        game2_npc* npc = till()->curNpc;
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->getContentSize(), engine::Size(p.w, p.h));
        // One below the desk's 5, so the desk is drawn in front of the customer.
        EXPECT_EQ(npc->getLocalZOrder(), 4);
        // One frame into the walk the customer is still beyond x 1583, on a stage 1366 wide.
        EXPECT_GT(npc->getPositionX(), 1366 / 2 + 900);
        EXPECT_EQ(npc->getPositionY(), p.y);
        char movie[64];
        std::snprintf(movie, sizeof movie, "lwf/game_02_npc_0%d/game_02_npc_0%d.lwf", p.id, p.id);
        ASSERT_NE(npc->movie, nullptr);
        EXPECT_EQ(npc->movie->getPath(), movie);
        // The top left corner of the box, as y runs upwards from its lower edge.
        EXPECT_EQ(npc->movie->getPosition(), Vec2(0, p.h));
        EXPECT_EQ(label(npc, npc->instance().c_str()), "breath");
        // The walk takes about 0.65 s and ends at x 863.
        stepTo(t.h, t.t0 + 3.65 + kFrame);
        EXPECT_EQ(npc->getPosition(), Vec2(1366 / 2 + 180, p.y));
    }
}

TEST(Game2Till, AWrongChangeChangesNothingAndTheRightOneThenPasses) {
    Till t;
    t.waitForTray();
    game2_npc* npc = till()->curNpc;
    t.h.clearRecords();
    // Row 0 asks 3 and gets 5, so 2 is due and the five-coin is too much.
    t.toggle(5);
    EXPECT_TRUE(t.h.logged("cash[5]"));
    EXPECT_TRUE(till()->knobHint->isVisible());

    // The wrong press draws its voice first, so seeding again just before it gives the same k.
    srand48(99);
    const int k = int(lrand48() % 3);
    srand48(99);
    t.pressKnob();
    EXPECT_TRUE(t.h.logged("wrong payment[5] productPrice[3] "));
    EXPECT_EQ(label(npc, npc->instance().c_str()), "what");
    EXPECT_TRUE(t.h.soundPlayed("snd/sfx/boing_1.mp3"));
    EXPECT_TRUE(t.h.soundPlayed(voice("snd/waiter/waiter_wrong_%d_%d.mp3", k, 0)));
    EXPECT_FALSE(till()->knobHint->isVisible());
    // the row, the tray, the coins and the sum stay
    EXPECT_EQ(till()->popState, game2_main::kPopOpen);
    EXPECT_EQ(coin(5)->getSelectedIndex(), 1u);
    EXPECT_EQ(storedRow(), 0);
    // No write may be recorded since the clear, not even one that stores the same row.
    for (const auto& r : t.h.records()) EXPECT_NE(r.kind, "store") << r.text;
    t.h.step(1.3);  // "what" plays once
    EXPECT_EQ(label(npc, npc->instance().c_str()), "breath");

    t.h.clearRecords();
    // The five is still selected after the wrong press, so this tap takes it off and the sum goes
    // to 0 before the ones bring it to 2.
    t.toggle(5);
    t.toggle(1, 0);
    // The fourth one-coin rather than the second: which coins of a value are used makes no
    // difference.
    t.toggle(1, 3);
    EXPECT_EQ(t.h.logLines(), (std::vector<std::string>{"cash[0]", "cash[1]", "cash[2]"}));
    t.pressKnob();
    EXPECT_TRUE(t.h.logged("right"));
    EXPECT_EQ(storedRow(), 1);
    EXPECT_EQ(label(npc, npc->instance().c_str()), "smile");
    EXPECT_EQ(till()->cashMovie->lwf->currentLabel("game02_cash"), "button");
    EXPECT_TRUE(t.h.soundPlayed("snd/sfx/cash.mp3"));
    t.h.step(1.6);  // past the end of one smile: it smiles on
    EXPECT_EQ(label(npc, npc->instance().c_str()), "smile");
    // Tells a smile that repeats from one that stopped on its last frame.
    EXPECT_TRUE(npc->movie->lwf->isLabelPlaying(npc->instance()));
}

TEST(Game2Till, AChangeOfFiveIsRightWithTheFiveCoinOrFiveOnes) {
    const std::vector<std::vector<std::pair<int, int>>> payments = {
        {{5, 0}},
        {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}},
    };
    // The coins are toggled by hand because payRight would pick the five-coin both times.
    for (const auto& coinsPaid : payments) {
        SCOPED_TRACE(coinsPaid.size());
        Till t(GameHarness::Options(), [] { storeRow(7); });  // 2/7
        t.waitForTray();
        // Row 7 has price 2 and payment 7. If the table changed, both payments would be pointless,
        // so the test stops.
        ASSERT_EQ(t.changeShown(), 5);
        for (auto [value, nth] : coinsPaid) t.toggle(value, nth);
        t.pressKnob();
        EXPECT_TRUE(t.h.logged("right"));
        EXPECT_EQ(storedRow(), 8);
    }
}

TEST(Game2Till, TheRowWrapsAfter99AndAStoredRowOutsideItsRangeActsAs0) {
    // Row 98 leads to 99 and row 99 back to 0. The stored 150 and -7 show row 0's 3 and 5, and
    // paying then stores 1, not 151 or -6.
    const struct {
        long long stored;
        int price, payment;
        int next;
    } cases[] = {{98, 27, 30, 99}, {99, 19, 30, 0}, {150, 3, 5, 1}, {-7, 3, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The row is stored before the scene is built, so the till starts with it.
        Till t(GameHarness::Options(), [&] { storeRow(c.stored); });
        t.waitForTray();
        EXPECT_EQ(labelText(till()->priceBag), std::to_string(c.price));
        EXPECT_EQ(labelText(till()->paymentBag), std::to_string(c.payment));
        t.payRight();
        EXPECT_TRUE(t.h.logged("right"));
        EXPECT_EQ(storedRow(), c.next);
    }
}

TEST(Game2Till, PricesUpTo9Take30PointTypeAndLargerOnes25) {
    const struct {
        int row;
        const char* text;
        float points;
    } cases[] = {{18, "$9", 30}, {40, "$11", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Till t(GameHarness::Options(), [&] { storeRow(c.row); });
        t.waitForTray();
        engine::Sprite* tag = till()->priceTag;
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->getParent(), till()->cashMovie);
        // A negative order puts the tag behind the till it belongs to, yet in front of the glass
        // at -2.
        EXPECT_EQ(tag->getLocalZOrder(), -1);
        // A local named till would hide the till() function that this very line calls.
        const engine::Size till_ = till()->cashMovie->getContentSize();
        // Measured inside the till: for a 560 x 400 picture this is (520, 295).
        EXPECT_EQ(tag->getPosition(), Vec2(till_.width / 2 + 240, till_.height - 105));
        auto labels = findAll<engine::Label>(tag);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->getString(), c.text);
        EXPECT_EQ(labels[0]->getFontName(), "Arial");
        EXPECT_FLOAT_EQ(labels[0]->getSystemFontSize(), c.points);
        const engine::Size ts = tag->getContentSize();
        EXPECT_EQ(labels[0]->getPosition(), Vec2(ts.width / 2, ts.height / 2 - 5));
    }
}

TEST(Game2Till, TheKnobAnswersOnlyWhileTheTrayIsOpenAndOnlyOnTheKnob) {
    Till t;
    const Vec2 rest(512 + 145, 100);
    // The knob's resting place is tapped before the tray opens, when a press must count for
    // nothing.
    stepTo(t.h, t.t0 + 5.4);  // the price and the payment shown, the tray not yet open
    EXPECT_EQ(till()->popState, 0);
    t.h.tap(rest.x, rest.y);
    t.waitForTray();
    // The right change is selected first, so that a stray tap taken for a press would log "right".
    for (auto [value, nth] : coinsFor(t.changeShown())) t.toggle(value, nth);
    t.h.tap(512, 500);  // elsewhere
    // 150 points to the right of the knob's centre, beyond its edge.
    t.h.tap(rest.x + 150, rest.y);
    EXPECT_FALSE(t.h.logged("right"));
    t.pressKnob();
    ASSERT_TRUE(t.h.logged("right"));
    // the knob goes down through its frames and comes back up
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The press runs through the frames to the seventh in about 0.65 s, and 0.7 s later the first
    // is back.
    t.h.step(0.65);
    EXPECT_TRUE(till()->knob->isFrameDisplayed(frames->getSpriteFrameByName("vorlin_game02_knob_7.png")));
    t.h.step(0.7);
    EXPECT_TRUE(till()->knob->isFrameDisplayed(frames->getSpriteFrameByName("vorlin_game02_knob_1.png")));
    t.h.clearRecords();
    // The coins are still the right ones, so a second press that counted would move the row to 2.
    t.pressKnob();  // after a right press
    EXPECT_TRUE(t.h.logLines().empty());
    EXPECT_EQ(storedRow(), 1);
}

TEST(Game2Till, EveryCoinCountsItsOwnValueOnAndOff) {
    Till t;
    t.waitForTray();
    const struct {
        int value;
        Vec2 at;
    } kTray[] = {{100, {110, 280}}, {50, {260, 280}}, {20, {110, 170}}, {10, {260, 60}},
                 {20, {260, 170}},  {10, {110, 60}},  {1, {470, 60}},   {1, {470, 170}},
                 {1, {470, 280}},   {1, {380, 60}},   {1, {380, 170}},  {5, {380, 280}}};
    auto all = coins();
    // Guards the loop below, which uses the coin's index in a table of twelve.
    ASSERT_EQ(all.size(), 12u);
    t.h.clearRecords();
    int sum = 0;
    // The log expected after each tap: 100, 150, 170 and so on up to 220, then 215 down to 0 as
    // the coins come off in reverse.
    std::vector<std::string> want;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->getTag(), kTray[i].value);
        EXPECT_EQ(all[i]->getPosition(), kTray[i].at);
        const std::string off = "img/game_02/vorlin_game02_money_" + std::to_string(kTray[i].value);
        EXPECT_TRUE(shows(findAll<engine::Sprite>(all[i]).front(), off + ".png"));
        tapNode(t.h, all[i]);
        EXPECT_TRUE(shows(findAll<engine::Sprite>(all[i]).front(), off + "_2.png"));
        sum += kTray[i].value;
        want.push_back("cash[" + std::to_string(sum) + "]");
    }
    EXPECT_EQ(sum, 220);
    // The index is unsigned, so it is tested before it is lowered: i runs from 11 to 0 and the
    // loop ends without wrapping round.
    for (size_t i = all.size(); i-- > 0;) {
        tapNode(t.h, all[i]);
        sum -= kTray[i].value;
        want.push_back("cash[" + std::to_string(sum) + "]");
    }
    EXPECT_EQ(t.h.logLines(), want);
    // One click per tap, twelve on and twelve off.
    EXPECT_EQ(count(t.h.sounds(), "snd/sfx/pop_small.mp3"), 24);
}

TEST(Game2Till, ACustomersStepsFollowAtTheirTimes) {
    Till t;
    const double n0 = t.t0 + 3;  // the first customer
    // Steps past the last of these sounds first, as a time can be looked up only once it is
    // recorded.
    stepTo(t.h, n0 + 2.5 + kFrame);
    // Seconds after the customer began; a sound that was not played gives a negative number.
    auto at = [&](const std::string& sound) { return t.h.timeOf("sound", sound) - n0; };
    EXPECT_NEAR(at("snd/sfx/pop_small.mp3"), 1.0, 1e-6);
    EXPECT_NEAR(at("snd/sfx/door2.mp3"), 2.5, 1e-6);
    // One of two greetings is drawn. The one not played is negative, so the larger value is the
    // time of the one heard.
    const double walkIn = std::max(at(voice("snd/waiter/waiter_game2_intro_%d_%d.mp3", 3, 0)),
                                   at(voice("snd/waiter/waiter_game2_intro_%d_%d.mp3", 4, 0)));
    EXPECT_NEAR(walkIn, 0, 1e-6);
    t.waitForTray();
    t.h.clearRecords();
    t.payRight();
    const double p = t.h.timeOf("log", "right");
    game2_main* g = till();
    // Built while the customer is still there; curNpc is null by 4.6 s after the press.
    auto npcBey = voice("snd/npc/npc_bey_%d_%d.mp3", g->curNpc->npcId, 0);
    stepTo(t.h, p + 1 + kFrame);
    EXPECT_NEAR(t.h.timeOf("sound", npcBey) - p, 1.0, 2 * kFrame);
    EXPECT_EQ(g->priceBag, nullptr);
    EXPECT_EQ(g->paymentBag, nullptr);
    EXPECT_EQ(g->moneyCounter, nullptr);
    stepTo(t.h, p + 2.5 + kFrame);  // the tag, the knob and the tray have gone down
    EXPECT_EQ(g->priceTag, nullptr);
    EXPECT_EQ(g->moneyPop, nullptr);
    // The knob is kept for the next customer and waits below the stage, unlike the tag and the
    // tray, which are gone.
    EXPECT_EQ(g->knob->getPosition(), Vec2(512 + 145, -500));
    stepTo(t.h, p + 4 + kFrame);
    EXPECT_EQ(g->deskFront, nullptr);
    EXPECT_EQ(g->npcIdx, 1);
    stepTo(t.h, p + 4.6 + kFrame);
    EXPECT_EQ(g->curNpc, nullptr);
    // The next customer comes 3 s after the index moves on at 4 s, the same wait as at the start.
    stepTo(t.h, p + 7 + kFrame);
    ASSERT_NE(g->curNpc, nullptr);
    EXPECT_EQ(g->curNpc->npcId, g->npcOrder[1]);
}

TEST(Game2Till, TheStageAndACustomersThingsStandAtTheirPlaces) {
    GameHarness::Options o;
    o.width = 1366;
    Till t(o);
    t.waitForTray();
    game2_main* g = till();
    const float w = 1366, cx = w / 2, cy = H / 2;
    const engine::Size till_ = g->cashMovie->getContentSize();
    auto one = [&](const char* picture) {  // a button's two looks show the same picture
        auto s = showing(g, picture);
        EXPECT_GE(s.size(), 1u) << picture;
        return s.empty() ? nullptr : s.front();
    };
    // A null parent marks a button, which is checked through its menu. The customer's y is taken
    // from the node itself, as it differs by id, so that row tests x and the order.
    const struct {
        const char* what;
        engine::Node* node;
        engine::Node* parent;
        Vec2 at;
        int z;
    } places[] = {
        {"background", one("img/game_02/vorlin_game02_bg_2.png"), g, {cx, cy}, 0},
        {"desk", one("img/game_02/vorlin_game02_desk_2.png"), g, {cx, cy - 260}, 5},
        {"till", g->cashMovie, g, {cx - 480, cy + 260}, 6},
        {"glass", one("img/game_02/vorlin_game02_cashier_glass.png"), g->cashMovie,
         {till_.width / 2 + 215, till_.height - 100}, -2},
        {"knob", g->knob, g, {cx + 145, 100}, 19},
        {"hint", g->knobHint, g->knob, {110, 180}, 1},
        {"back", one("img/btn/bt_back.png"), nullptr, {50, H - 50}, 10},
        {"help", one("img/btn/bt_help.png"), nullptr, {w - 50, H - 50}, 12},
        {"front desk", g->deskFront, g, {cx + 460, cy - 10}, 6},
        {"customer", g->curNpc, g, {cx + 180, g->curNpc->getPositionY()}, 4},
        {"price bag", g->priceBag, g, {cx - 390, cy + 250}, 10},
        {"payment bag", g->paymentBag, g, {cx + 390, cy + 290}, 10},
        {"counter board", g->moneyCounter, g, {cx + 240, cy - 160}, 10},
        {"tray", g->moneyPop, g, {cx - 230, -5}, 20},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.node, nullptr);
        if (p.parent) {
            EXPECT_EQ(p.node->getParent(), p.parent);
            EXPECT_EQ(p.node->getPosition(), p.at);
            EXPECT_EQ(p.node->getLocalZOrder(), p.z);
        } else {  // the buttons: their menu on the layer
            // Two steps up: from the picture to its menu item, then to the menu that holds the
            // position.
            engine::Node* menu = p.node->getParent()->getParent();
            EXPECT_EQ(menu->getParent(), g);
            EXPECT_EQ(menu->getPosition(), p.at);
            EXPECT_EQ(menu->getLocalZOrder(), p.z);
        }
    }
    EXPECT_FALSE(g->knobHint->isVisible());
    // Anchored at the middle of its lower edge, so y -5 puts that edge just below the stage.
    EXPECT_EQ(g->moneyPop->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(g->priceBag->getScale(), 1);
    EXPECT_FLOAT_EQ(g->paymentBag->getScale(), 1);
    for (engine::Sprite* bag : {g->priceBag, g->paymentBag}) {
        auto labels = findAll<engine::Label>(bag);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_FLOAT_EQ(labels[0]->getSystemFontSize(), 80);
        EXPECT_EQ(labels[0]->getPosition(), Vec2(bag->getContentSize().width / 2, bag->getContentSize().height / 2));
    }
}

TEST(Game2Till, TheHelpPopupFreezesTheTillUntilItsOkButton) {
    // A stored number is brought into 0 to 2 before it picks the picture: 7 acts as 2 and -4 as 0.
    const struct {
        const char* lang;
        int stored;  // "language" written after the launch, -100 to keep the device's
        const char* picture;
    } cases[] = {{"ko", -100, "img/game_02/vorlin_game02_pop_1.png"},
                 {"zh", -100, "img/game_02/vorlin_game02_pop_2.png"},
                 {"en", 7, "img/game_02/vorlin_game02_pop_2.png"},
                 {"en", -4, "img/game_02/vorlin_game02_pop_0.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.stored));
        GameHarness::Options o;
        o.lang = c.lang;
        Till t(o, [&] {
            if (c.stored != -100) setStored("language", c.stored);
        });
        stepTo(t.h, t.t0 + 3 + kFrame);  // the customer starts walking in
        t.h.tap(1024 - 50, H - 50);
        auto popups = helpPopups();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->picturePath, c.picture);
        EXPECT_EQ(popups[0]->pauseFlag, 1);
        // The loop stops half a second after the popup opens, not at once.
        t.h.step(0.5);
        // What follows means nothing unless the loop has stopped, so this ends the test.
        ASSERT_FALSE(animating());
        EXPECT_FALSE(musicPlaying());
        const Vec2 walking = till()->curNpc->getPosition();
        t.h.step(2);
        EXPECT_EQ(till()->curNpc->getPosition(), walking);
        // The price is due 1 s after the customer, and 2.5 s have been stepped, so a timer that
        // ran on would have made the bag.
        EXPECT_EQ(till()->priceBag, nullptr);
        t.h.tap(512 + 145, 100);  // the scene below gets nothing
        // The popup has to take this tap while the loop stands still, or the scene could not be
        // resumed.
        tapHelpOk(t.h);
        EXPECT_TRUE(animating());
        EXPECT_TRUE(musicPlaying());
        t.h.step(0.5);
        EXPECT_NE(till()->curNpc->getPosition(), walking);
        // the price comes 1 s after the customer, not counting the frozen time
        stepTo(t.h, t.t0 + 4.5);
        EXPECT_NE(till()->priceBag, nullptr);
    }
}

TEST(Game2Till, LeavingFromUnderTheHelpPopupLeavesTheLoopAndTheMusicRunning) {
    enum How { BackFrozen, BackBeforeFreeze, PauseResumeThenBack };
    const struct {
        const char* what;
        How how;
    } cases[] = {{"Back while frozen", BackFrozen},
                 {"Back before the freeze", BackBeforeFreeze},
                 {"background and foreground, then Back", PauseResumeThenBack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Till t;
        t.h.step(1);
        t.h.tap(1024 - 50, H - 50);
        t.h.step(c.how == BackBeforeFreeze ? 0.2 : 1.0);
        EXPECT_EQ(animating(), c.how == BackBeforeFreeze);
        if (c.how == PauseResumeThenBack) {
            t.h.toBackground();
            t.h.step(0.5);
            t.h.toForeground();
            t.h.step(0.5);
            EXPECT_FALSE(animating());  // still under the popup's freeze
        }
        t.h.clearRecords();
        t.h.back();
        EXPECT_TRUE(t.h.soundPlayed("snd/sfx/pop_small.mp3"));
        ASSERT_TRUE(t.h.runUntilScene("counter_main", 3));
        t.h.step(1);
        EXPECT_TRUE(animating());
        EXPECT_TRUE(musicPlaying());
        EXPECT_EQ(till(), nullptr);
        EXPECT_TRUE(t.h.logged("popup_info::~popup_info()"));
    }
}

// Coming back from the background leaves the till frozen under the help popup: no music, no
// timeline, no voice until its OK; a background before the freeze falls due lets it come after.
TEST(Game2Till, ComingBackFromTheBackgroundKeepsTheHelpPopupsFreeze) {
    for (double beforeBackground : {1.0, 0.2}) {
        SCOPED_TRACE(beforeBackground);
        Till t;
        stepTo(t.h, t.t0 + 3 + kFrame);  // the customer starts walking in
        t.h.tap(1024 - 50, H - 50);
        ASSERT_EQ(helpPopups().size(), 1u);
        t.h.step(beforeBackground);
        t.h.toBackground();
        t.h.step(0.5);
        t.h.clearRecords();
        t.h.toForeground();
        if (beforeBackground < 0.5) {
            EXPECT_TRUE(animating());
            t.h.step(0.5);  // the rest of the popup's half second
        }
        EXPECT_FALSE(animating());
        EXPECT_FALSE(musicPlaying());
        const Vec2 walking = till()->curNpc->getPosition();
        t.h.step(3);
        EXPECT_EQ(till()->curNpc->getPosition(), walking);
        EXPECT_EQ(till()->priceBag, nullptr);
        EXPECT_TRUE(t.h.sounds().empty());
        if (beforeBackground > 0.5) EXPECT_EQ(t.h.timeOf("music", "resume"), -1);
        tapHelpOk(t.h);
        EXPECT_TRUE(animating());
        EXPECT_TRUE(musicPlaying());
        t.h.step(0.5);
        EXPECT_NE(till()->curNpc->getPosition(), walking);
    }
}

TEST(Game2Till, TheEndingArrivingAsTheHelpPopupFreezesStillRuns) {
    // the freeze falls due a few frames before, on, or after the frame the ending is asked for
    for (int shift = -2; shift <= 2; ++shift) {
        SCOPED_TRACE(shift);
        Till t;
        // With the index at the last customer, a single right payment leads to the ending. It is
        // set before that customer is created.
        till()->npcIdx = game2_main::kServed - 1;  // the last customer of the visit
        t.waitForTray();
        t.h.clearRecords();
        t.payRight();
        // The customer leaves 4 s after the press and the ending is asked for 2 s later.
        const double clear = t.h.timeOf("log", "right") + 6;
        // The freeze follows the popup by 0.5 s, so opening it this much early puts the freeze
        // from two frames before to two frames after the request.
        stepTo(t.h, clear - 0.5 + shift * kFrame);
        // Called directly, so that the popup opens at exactly this time.
        till()->callbackInfo(nullptr);
        t.h.step(1);
        // Both outcomes are right: either the freeze wins and OK must release the ending, or the
        // ending replaces the scene and takes the popup along.
        if (!helpPopups().empty()) {  // frozen before the ending was asked for: it waits for OK
            EXPECT_FALSE(animating());
            EXPECT_EQ(t.h.sceneName(), "game2_main");
            tapHelpOk(t.h);
        }
        ASSERT_TRUE(t.h.runUntilScene("game2_ending", 4));
        t.h.step(1);
        EXPECT_TRUE(animating());
        EXPECT_TRUE(musicPlaying());
        EXPECT_NE(game2_ending::sharedgame2_ending(), nullptr);
    }
}

TEST(Game2Till, VoicesTakeTheLanguageIndexAndTheFarewellTheLanguageNumber) {
    // The two differ for Chinese: the waiter's voices use index 0, the farewell number 2. A stored
    // 7 acts like 2 and -3 like 0 in both.
    const struct {
        const char* lang;
        int stored;  // "language" written after the launch, -100 to keep the device's
        int index, number;
    } cases[] = {{"en", -100, 0, 0}, {"ko", -100, 1, 1}, {"zh", -100, 0, 2}, {"en", 7, 0, 2}, {"en", -3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.stored));
        GameHarness::Options o;
        o.lang = c.lang;
        Till t(o, [&] {
            if (c.stored != -100) setStored("language", c.stored);
        });
        t.waitForTray();
        t.payRight();
        const int id = till()->curNpc->npcId;
        // Long enough for the farewell and the goodbye, and short of the next customer, whose
        // greeting would make a fifth waiter voice.
        t.h.step(4.1);
        const std::string farewell = voice("snd/npc/npc_bey_%d_%d.mp3", id, c.number);
        EXPECT_TRUE(t.h.soundPlayed(farewell)) << farewell;
        int waiter = 0;
        for (const std::string& s : t.h.sounds()) {
            if (s.rfind("snd/waiter/", 0) != 0) continue;
            ++waiter;  // intro, customer, right, goodbye
            // Six characters are the underscore, a one-digit index and ".mp3".
            EXPECT_EQ(s.substr(s.size() - 6), "_" + std::to_string(c.index) + ".mp3") << s;
        }
        // The count also keeps the loop from passing when no waiter voice was played.
        EXPECT_EQ(waiter, 4);
    }
}
