// Game 4's intro and decorating scene, driven through the harness.
#include <gtest/gtest.h>

#include "engine/base/RefPtr.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game4Stage.h"
#include "engine/ui/Menu.h"

using namespace game4stage;
using engine::Vec2;

namespace {

const char* const kClick = "snd/sfx/pop_small.mp3";
// At this width w / 2 is 683 while half of 1024 is 512, so a place computed from the design width
// would be 171 off and fail the checks.
const float W = 1366;  // wider than the design, so that w and 1024 differ

// The pattern must hold exactly one int conversion. With 4, "%02d" gives 04 and "0%d" also gives
// 04, but with 14 just the first stays two digits long. A result of 128 characters or more would
// be cut.
std::string printf1(const char* pattern, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

// The ids stopped by effect-stop calls since `from`.
std::vector<unsigned> stoppedSince(GameHarness& h, size_t from) {
    std::vector<unsigned> out;
    // `from` is an index into the call list, not a time. Callers read calls.size() after
    // clearRecords and before the touch, so just the stops that the touch causes are gathered.
    for (size_t i = from; i < h.audio()->calls.size(); ++i)
        if (h.audio()->calls[i].op == "effect-stop") out.push_back(h.audio()->calls[i].id);
    return out;
}

// What the cake shows of each kind, from the table of places.
struct KindView {
    const char* cake;
    // The caption has no file ending, because the language decides it: the caller adds "_2.png"
    // for Chinese and ".png" otherwise.
    const char* caption;
    // The drawing order on the cake: base 5, cream 6, topping 7, point 8, so each later part
    // covers the ones below it.
    int z;
};
// Rows are indexed by the number that is cast to game4_main::Kind: 0 point, 1 cream, 2 base, 3
// topping. The order here must follow that enum, and expectedPlace and the case tables rely on the
// same numbers.
const KindView kViews[4] = {
    {"img/game_04/vorlin_game04_point_0%d.png", "img/game_04/txt/top_%d", 8},
    {"img/game_04/vorlin_game04_cream_%02d.png", "img/game_04/txt/frosting_%d", 6},
    {"img/game_04/vorlin_game04_base_0%d.png", "img/game_04/txt/cake_%d", 5},
    {"img/game_04/vorlin_game04_top_%02d.png", "img/game_04/txt/springkle_%d", 7},
};
// Cream and topping move with their value, since the place depends on the picture. At W = 1366,
// cream 9 sits at (673, 394), cream 10 at (683, 404) and cream 11 at (683, 394); topping 3 is at y
// 369 and topping 4 at y 344.
Vec2 expectedPlace(int kind, int v) {
    const float w = W, h = 768;
    switch (kind) {
        case 0: return Vec2(w / 2, h / 2 + 105);
        case 1: return v <= 9 ? Vec2(w / 2 - 10, h / 2 + 10) : v == 10 ? Vec2(w / 2, h / 2 + 20) : Vec2(w / 2, h / 2 + 10);
        case 2: return Vec2(w / 2, h / 2 - 120);
        default: return v <= 3 ? Vec2(w / 2, h / 2 - 15) : Vec2(w / 2, h / 2 - 40);
    }
}

// The decorating scene shows value v of kind at its place, settled, with its caption.
void expectShows(game4_main* d, int kind, int v, bool chinese = false) {
    SCOPED_TRACE("kind " + std::to_string(kind) + " value " + std::to_string(v));
    engine::Sprite* s = d->cakeSprite(game4_main::Kind(kind));
    // A failed ASSERT leaves this helper alone; the calling test goes on with its next line.
    ASSERT_NE(s, nullptr);
    const std::string picture = printf1(kViews[kind].cake, v);
    EXPECT_TRUE(shows(s, picture));
    EXPECT_EQ(s->getPosition(), expectedPlace(kind, v));
    EXPECT_EQ(s->getLocalZOrder(), kViews[kind].z);
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_EQ(showing(d, picture).size(), 1u);  // the sliding copies are gone
    EXPECT_TRUE(shows(d->tabLabel[kind], printf1(kViews[kind].caption, v) + (chinese ? "_2.png" : ".png")));
    // Catches a caption whose texture was swapped while its content size still belongs to the
    // picture before it.
    EXPECT_EQ(d->tabLabel[kind]->getContentSize(), d->tabLabel[kind]->getTexture()->getContentSize());
}

// The scene owns the returned layer, so the pointer holds just while the decorating scene lives;
// afterwards deco() gives null.
game4_main* enterDecorating(GameHarness& h) {
    enter<game4_main>(h);
    return deco();
}

// A tap on the current tab does nothing, so it is left out. No click is then recorded when the tab
// is already right, which callers must allow for if they count sounds.
void selectTab(GameHarness& h, int k) {
    if (deco()->tabIndex != k) tapAt(h, tab(W, k));
    ASSERT_EQ(deco()->tabIndex, k);
}

// Longer than the longest change, the point's 0.45 s, so afterwards the arrows answer again and
// the moving copies have gone.
void settle(GameHarness& h) { h.step(0.6); }

}  // namespace

// Each language gets a harness of its own, so voices, scenes and stored state start afresh. The
// invitation is one of two recordings, and either is accepted; c.index selects the language within
// the file name.
TEST(Game4Intro, TheCookInvitesAndTheFirstTouchAloneStartsDecorating) {
    for (const VoiceLanguage& c : kVoiceLanguages) {
        SCOPED_TRACE(c.lang);
        GameHarness h(screen(W, c.lang));
        enter<game4_intro>(h);
        auto* intro = dynamic_cast<game4_intro*>(h.layer());
        ASSERT_NE(intro, nullptr);
        ASSERT_EQ(h.sounds().size(), 1u);
        const std::string voice = h.sounds()[0];
        EXPECT_TRUE(voice == printf1("snd/girl/girl_gameintro_0_%d.mp3", c.index) ||
                    voice == printf1("snd/girl/girl_gameintro_1_%d.mp3", c.index))
            << voice;
        EXPECT_NE(intro->voiceId, 0u);

        // the cook idles between the two pictures, for as long as the scene lasts
        ASSERT_NE(intro->cookMovie, nullptr);
        // The cook's z of 1 lies between the two pictures checked below, at 0 and 5, so the front
        // one can cover part of him.
        EXPECT_EQ(intro->cookMovie->getPosition(), Vec2(W / 2 - 200, 384 + 330));
        EXPECT_EQ(intro->cookMovie->getLocalZOrder(), 1);
        for (auto [picture, z] : {std::pair{"img/game_04/vorlin_game04_bg00.png", 0},
                                  std::pair{"img/game_04/vorlin_game04_bg02.png", 5}}) {
            auto found = showing(intro, picture);
            ASSERT_EQ(found.size(), 1u) << picture;
            EXPECT_EQ(found[0]->getLocalZOrder(), z);
            EXPECT_EQ(found[0]->getPosition(), Vec2(W / 2, 384));
        }
        h.step(4.5);  // two loops of "breath" (2 s each)
        EXPECT_EQ(intro->cookMovie->lwf->currentLabel(game4_intro::kCookInstance), "breath");
        EXPECT_TRUE(intro->cookMovie->lwf->isLabelPlaying(game4_intro::kCookInstance));
        EXPECT_TRUE(showing(intro, "img/btn/bt_back.png").empty());

        // the Back key does nothing here
        h.clearRecords();
        h.back();
        h.step(0.5);
        EXPECT_EQ(h.sceneName(), "game4_intro");
        EXPECT_TRUE(h.sounds().empty());

        // a second finger in the next frame starts nothing more
        const unsigned introVoice = intro->voiceId;
        // Counted before the touches, so that the stop list below holds just what they cause. The
        // voice id is copied as well, because the intro gives way to the next scene.
        const size_t calls = h.audio()->calls.size();
        h.touchDown(0, 700, 300);
        // One frame apart, the second finger comes down while the intro is still the running
        // scene, so it is the intro itself that has to ignore it.
        h.frames(1);
        h.touchDown(1, 200, 500);
        h.frames(1);
        h.touchUp(0, 700, 300);
        h.touchUp(1, 200, 500);
        h.frames(1);
        // The whole list is compared: one click, then one "ready" voice. A second start would add
        // another pair and fail here.
        EXPECT_EQ(h.sounds(), (std::vector<std::string>{kClick, printf1("snd/girl/girl_ready_%d.mp3", c.index)}));
        // Exactly one stop, that of the invitation. Stopping it twice, or cutting the "ready"
        // voice short, would lengthen the list.
        EXPECT_EQ(stoppedSince(h, calls), std::vector<unsigned>{introVoice});
        EXPECT_TRUE(h.runUntilScene("game4_main", 3));
        EXPECT_EQ(h.scenes(), (std::vector<std::string>{"LoadingScene<game4_main>", "game4_main"}));
    }
}

TEST(Game4Decorating, StartsWithDrawnValuesTheFirstTabAndItsButtons) {
    struct Case {
        const char* lang;
        int stored;  // "language" written over the device's, -1 for none
        bool chinese;
    } cases[] = {{"en", -1, false}, {"ko", -1, false}, {"zh", -1, true}, {"en", 7, true}};  // 7 reads as 2
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.stored));
        GameHarness h(screen(W, c.lang));
        // Written before the scene is entered, so that the stored language already outweighs the
        // device's when the captions and tab pictures are chosen.
        if (c.stored >= 0) setStored("language", c.stored);
        // the start values come from lrand48 in the order point, cream, base, top
        srand48(4242);
        // A braced list is evaluated from left to right, so the four draws happen in the stated
        // order; as separate function arguments they would have no fixed order. The ranges are 1
        // to 5, 1 to 14, 1 to 5 and 1 to 21.
        const int want[4] = {int(lrand48() % 5) + 1, int(lrand48() % 14) + 1, int(lrand48() % 5) + 1,
                             int(lrand48() % 21) + 1};
        // The same seed again makes the scene repeat the draws above. Another lrand48 call on the
        // way, before the four values are drawn, would shift them and break this test.
        srand48(4242);
        game4_main* d = enterDecorating(h);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->tabIndex, 0);
        EXPECT_FALSE(d->isAnimating);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d->value(game4_main::Kind(k)), want[k]) << k;
            // Hidden tabs are checked too: all four captions are already loaded at the start, and
            // just the first is visible.
            expectShows(d, k, want[k], c.chinese);
            EXPECT_EQ(d->tabLabel[k]->getPosition(), Vec2(W / 2, 50));
            EXPECT_EQ(d->tabLabel[k]->getLocalZOrder(), 2);
            EXPECT_EQ(d->tabLabel[k]->isVisible(), k == 0);

            const std::string ending = c.chinese ? "_2.png" : ".png";
            // Picture numbers start at 1 while tabs count from 0: tab 0 uses bt01, with _1 for the
            // plain look and _2 for the selected one.
            const std::string plain = printf1("img/game_04/vorlin_game04_bt0%d_1", k + 1) + ending;
            const std::string selected = printf1("img/game_04/vorlin_game04_bt0%d_2", k + 1) + ending;
            EXPECT_TRUE(shows(d->tabButton[k], plain));
            EXPECT_TRUE(shows(d->tabSelected[k], selected));
            EXPECT_EQ(d->tabButton[k]->getPosition(), tab(W, k));
            EXPECT_EQ(d->tabSelected[k]->getPosition(), tab(W, k));
            EXPECT_EQ(d->tabButton[k]->getLocalZOrder(), 5);
            // The plain button stays visible at z 5, so the selected picture must lie above it to
            // cover it.
            EXPECT_GT(d->tabSelected[k]->getLocalZOrder(), 5);
            EXPECT_EQ(d->tabSelected[k]->isVisible(), k == 0);
        }
        EXPECT_EQ(showing(d, "img/game_04/vorlin_game04_bg01.png").size(), 1u);

        // the buttons: back and go in the top corners, the arrows at mid-height, 1.5 times larger
        struct Button {
            const char* picture;
            Vec2 at;
            float scale;
        } buttons[] = {{"img/btn/bt_back.png", Vec2(50, 718), 1},
                       {"img/btn/vorlin_ui_go.png", topRight(W), 1},
                       {"img/btn/vorlin_his_obj_01.png", arrow(W, true), 1.5f},
                       {"img/btn/vorlin_his_obj_02.png", arrow(W, false), 1.5f}};
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.picture);
            std::vector<engine::MenuItemImage*> items;
            // The buttons are looked up by their normal picture, and each must be found exactly
            // once. Place and z are then read from the parent menu, but the scale from the item
            // itself.
            for (auto* item : findAll<engine::MenuItemImage>(d))
                if (shows(dynamic_cast<engine::Sprite*>(item->getNormalImage()), b.picture)) items.push_back(item);
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0]->getParent()->getPosition(), b.at);
            EXPECT_EQ(items[0]->getParent()->getLocalZOrder(), 10);
            EXPECT_FLOAT_EQ(items[0]->getScale(), b.scale);
        }
    }
}

TEST(Game4Decorating, TabsSwitchOnlyToAnotherTabWithAClick) {
    GameHarness h(screen(W));
    game4_main* d = enterDecorating(h);
    h.clearRecords();
    tapAt(h, tab(W, 0));        // the current tab
    tapAt(h, Vec2(W / 2, 384));  // the cake
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(d->tabIndex, 0);
    // Each entry differs from the tab before it, so every tap is a real switch. The list ends on
    // 0, which the check after the loop expects to find unchanged.
    for (int k : {2, 1, 3, 0}) {
        SCOPED_TRACE(k);
        h.clearRecords();
        tapAt(h, tab(W, k) + Vec2(80, 40));  // near the picture's corner (180 x 90)
        EXPECT_EQ(h.sounds(), std::vector<std::string>{kClick});
        EXPECT_EQ(d->tabIndex, k);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(d->tabSelected[j]->isVisible(), j == k);
            EXPECT_EQ(d->tabLabel[j]->isVisible(), j == k);
            EXPECT_TRUE(d->tabButton[j]->isVisible());
        }
    }
    // just beyond a tab's picture is not the tab
    h.clearRecords();
    // Half of the picture's height of 90 is 45, so 46 above the centre misses by one unit. The tap
    // inside the loop, at (80, 40), is within the half sizes 90 and 45.
    tapAt(h, tab(W, 2) + Vec2(0, 46));
    EXPECT_EQ(d->tabIndex, 0);
    EXPECT_TRUE(h.sounds().empty());
}

// Cream runs the other way round: its left arrow adds and its right arrow subtracts, so 9 goes
// left to 10 and 1 goes right to 14. For the other kinds right adds. The cases cover both wraps of
// each kind and the steps across the values where cream and topping change place.
TEST(Game4Decorating, ArrowsStepEachKindAroundItsRange) {
    struct Case {
        int kind;
        int start;
        bool left;
        int lands;
    } cases[] = {
        {0, 5, false, 1},  {0, 1, true, 5},   {0, 2, false, 3},                    // point
        {1, 1, false, 14}, {1, 14, true, 1},  {1, 9, true, 10}, {1, 11, false, 10}, {1, 3, true, 4},  // cream
        {2, 1, true, 5},   {2, 5, false, 1},  {2, 3, true, 2},                     // base
        {3, 21, false, 1}, {3, 1, true, 21},  {3, 3, false, 4}, {3, 4, true, 3},   // topping
    };
    GameHarness h(screen(W));
    game4_main* d = enterDecorating(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.start) + (c.left ? " left" : " right"));
        selectTab(h, c.kind);
        // value() gives a reference, so this sets the number alone; the picture on the cake stays
        // as it was until the arrow is pressed.
        d->value(game4_main::Kind(c.kind)) = c.start;
        const int others[4] = {d->pointIdx, d->creamIdx, d->baseIdx, d->topIdx};
        tapAt(h, arrow(W, c.left));
        // The number changes with the press and not at the end of the movement, so leaving in the
        // middle of a change already carries the new value.
        EXPECT_EQ(d->value(game4_main::Kind(c.kind)), c.lands);
        // the caption changes at once
        EXPECT_TRUE(shows(d->tabLabel[c.kind], printf1(kViews[c.kind].caption, c.lands) + ".png"));
        settle(h);
        expectShows(d, c.kind, c.lands);
        const int now[4] = {d->pointIdx, d->creamIdx, d->baseIdx, d->topIdx};
        for (int k = 0; k < 4; ++k) {
            if (k != c.kind) {
                EXPECT_EQ(now[k], others[k]) << "kind " << k << " moved";
            }
        }
    }
}

TEST(Game4Decorating, EachKindChangesItsPictureItsOwnWay) {
    GameHarness h(screen(W));
    game4_main* d = enterDecorating(h);
    const float frame = 1.0f / 60;

    // point: the new one drops from above the screen onto its place; the placed one shows at 0.45 s
    d->pointIdx = 2;
    engine::RefPtr<engine::Sprite> oldPoint(d->pointSprite);  // held: a new sprite cannot take its address
    tapAt(h, arrow(W, false));
    ASSERT_NE(d->pointSprite, oldPoint);
    engine::Sprite* point = d->pointSprite;
    // During the drop two sprites show the same picture: the placed one, still transparent, and
    // the moving copy. pointSprite tells them apart.
    auto drops = showing(d, printf1(kViews[0].cake, 3));
    ASSERT_EQ(drops.size(), 2u);
    engine::Sprite* drop = drops[0] == point ? drops[1] : drops[0];
    EXPECT_EQ(point->getOpacity(), 0);
    EXPECT_GT(drop->getPositionY(), 384 + 105 + 200);
    EXPECT_EQ(drop->getPositionX(), W / 2);
    h.step(0.35 + frame);
    EXPECT_NEAR(drop->getPositionY(), 384 + 105 - 5, 2);  // a little below, then onto the place
    EXPECT_EQ(point->getOpacity(), 0);
    // The time since the press is now about 0.47 s, just past the 0.45 s at which the placed point
    // appears and the copy is gone.
    h.step(0.1);
    EXPECT_EQ(point->getOpacity(), 255);
    EXPECT_EQ(showing(d, printf1(kViews[0].cake, 3)).size(), 1u);

    // cream, left: the old one slides out to the left, the new one comes in from the right
    selectTab(h, 1);
    // Setting creamIdx changes no picture, so a first press brings cream 3 onto the cake. The next
    // press then has a known old picture, 3, and a known new one, 4.
    d->creamIdx = 2;
    tapAt(h, arrow(W, true));  // shows 3
    settle(h);
    tapAt(h, arrow(W, true));
    auto olds = showing(d, printf1(kViews[1].cake, 3));
    auto news = showing(d, printf1(kViews[1].cake, 4));
    ASSERT_EQ(olds.size(), 1u);
    // The new picture is there twice, as the transparent placed sprite and as the copy sliding in;
    // the old one is there once, sliding out.
    ASSERT_EQ(news.size(), 2u);
    engine::Sprite* incoming = news[0] == d->creamSprite ? news[1] : news[0];
    h.step(0.15);
    EXPECT_LT(olds[0]->getPositionX(), W / 2 - 10 - 200);
    EXPECT_GT(incoming->getPositionX(), W / 2 - 10 + 200);
    EXPECT_EQ(d->creamSprite->getOpacity(), 0);
    h.step(0.25);
    EXPECT_EQ(d->creamSprite->getOpacity(), 255);
    EXPECT_TRUE(showing(d, printf1(kViews[1].cake, 3)).empty());

    // base: the same sprite shows the new one at once while the old one falls in front
    selectTab(h, 2);
    // As with the cream, one press first makes the cake really show base 4, so that the falling
    // picture can be found by name.
    d->baseIdx = 3;
    tapAt(h, arrow(W, false));  // shows 4
    settle(h);
    engine::Sprite* base = d->baseSprite;
    tapAt(h, arrow(W, false));
    EXPECT_EQ(d->baseSprite, base);
    EXPECT_TRUE(shows(base, printf1(kViews[2].cake, 5)));
    auto falling = showing(d, printf1(kViews[2].cake, 4));
    ASSERT_EQ(falling.size(), 1u);
    EXPECT_EQ(falling[0]->getLocalZOrder(), 5);
    // Both sprites have z 5, so the order of arrival decides which one is drawn in front.
    EXPECT_GT(falling[0]->getOrderOfArrival(), base->getOrderOfArrival());  // drawn in front
    h.step(0.2);
    EXPECT_LT(falling[0]->getPositionY(), 384 - 120 - 100);

    // topping: fades in over 0.35 s
    settle(h);
    selectTab(h, 3);
    d->topIdx = 7;
    tapAt(h, arrow(W, false));
    h.step(0.15);
    EXPECT_GT(d->topSprite->getOpacity(), 0);
    EXPECT_LT(d->topSprite->getOpacity(), 255);
    settle(h);
    EXPECT_EQ(d->topSprite->getOpacity(), 255);
}

// One shared busy flag guards the arrows, while the tabs and the go button do not wait for it.
// Each kind is tried shortly before and shortly after the end of its own busy time.
TEST(Game4Decorating, AnArrowPressWhileBusyDoesNothingAndMakesNoClick) {
    struct Case {
        int kind;
        double busy;
    } cases[] = {{0, 0.45}, {1, 0.35}, {2, 0.35}, {3, 0.35}};
    const double frame = 1.0 / 60;
    GameHarness h(screen(W));
    game4_main* d = enterDecorating(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        selectTab(h, c.kind);
        const auto kind = game4_main::Kind(c.kind);
        // From 2, a right press followed by a left one returns to 2 whichever way the kind counts:
        // point goes 2, 3, 2 and cream goes 2, 1, 2. No wrap is involved.
        d->value(kind) = 2;
        tapAt(h, arrow(W, false));
        // The times below leave two frames for the tap to land: stopping 5 frames before the end
        // gives a press 3 before it, and stopping 1 after gives a press 3 after.
        const double t0 = h.time();
        const int after = d->value(kind);
        EXPECT_TRUE(d->isAnimating);

        // a press landing 3 frames before the end is ignored
        stepTo(h, t0 + c.busy - 5 * frame);
        h.clearRecords();
        tapAt(h, arrow(W, true));
        EXPECT_EQ(d->value(kind), after);
        EXPECT_TRUE(h.sounds().empty());

        // a press 3 frames after it steps again
        stepTo(h, t0 + c.busy + frame);
        EXPECT_FALSE(d->isAnimating);
        tapAt(h, arrow(W, true));
        EXPECT_EQ(d->value(kind), 2);
        // Just the first sound is compared, because a cook's comment may follow the click: going
        // back to point 2 can draw one.
        EXPECT_EQ(h.sounds().front(), kClick);
        settle(h);
    }

    // while busy, the tabs still switch and the go button still leaves with the new value
    selectTab(h, 2);
    d->baseIdx = 3;
    tapAt(h, arrow(W, true));
    selectTab(h, 0);
    EXPECT_TRUE(d->isAnimating);
    // Copied before the go button is pressed, because the layer is destroyed on the way to the
    // next scene.
    const int want[4] = {d->pointIdx, d->creamIdx, d->baseIdx, d->topIdx};
    EXPECT_EQ(want[2], 2);
    h.clearRecords();
    tapAt(h, topRight(W));
    EXPECT_EQ(h.sounds().front(), kClick);
    ASSERT_TRUE(h.runUntilScene("game4_complete", 3));
    // Management carries the four choices from this scene to game4_complete. The base must arrive
    // as 2 although its change was still running.
    Management* m = Management::sharedManagement();
    EXPECT_EQ(m->cakePoint, want[0]);
    EXPECT_EQ(m->cakeCream, want[1]);
    EXPECT_EQ(m->cakeBase, want[2]);
    EXPECT_EQ(m->cakeTop, want[3]);
    // The logged destructor shows that the layer was really freed, and not kept alive by an
    // animation that was still running.
    EXPECT_TRUE(h.logged("game4_main::~game4_main()"));
    EXPECT_EQ(deco(), nullptr);
}

// A comment depends on the value landed on and on a random draw. Going left from point 2 lands on
// 1, and the voice plays if the draw leaves 1 when divided by 5. The same value can have another
// test when reached by the other arrow, as cream 9 shows.
TEST(Game4Decorating, TheCookCommentsOnSomeChoices) {
    struct Case {
        int kind;
        int start;
        bool left;
        int mod, rem;       // the remainder test; mod 0: no comment and no draw
        const char* voice;  // its pattern
    } cases[] = {
        {0, 2, true, 5, 1, "snd/girl/girl_deco_0_%d.mp3"},   // point 1
        {0, 5, false, 5, 1, "snd/girl/girl_deco_0_%d.mp3"},
        {0, 3, true, 3, 1, "snd/girl/girl_deco_2_%d.mp3"},   // point 2
        {0, 1, false, 3, 1, "snd/girl/girl_deco_2_%d.mp3"},
        {1, 8, true, 3, 0, "snd/girl/girl_deco_1_%d.mp3"},   // cream 9
        {1, 10, false, 3, 1, "snd/girl/girl_deco_1_%d.mp3"},
        {1, 12, true, 3, 1, "snd/girl/girl_deco_3_%d.mp3"},  // cream 13
        {1, 6, false, 3, 1, "snd/girl/girl_deco_3_%d.mp3"},  // cream 5
        {3, 6, true, 3, 1, "snd/girl/girl_deco_4_%d.mp3"},   // topping 5
        {3, 4, false, 4, 1, "snd/girl/girl_deco_4_%d.mp3"},
        {3, 16, true, 4, 1, "snd/girl/girl_deco_0_%d.mp3"},  // topping 15
        {3, 14, false, 4, 1, "snd/girl/girl_deco_0_%d.mp3"},
        {3, 15, true, 3, 1, "snd/girl/girl_deco_3_%d.mp3"},  // topping 14
        {3, 13, false, 0, 0, nullptr},
        {2, 2, true, 0, 0, nullptr},                          // the base never
        {2, 4, false, 0, 0, nullptr},
        {0, 4, false, 0, 0, nullptr},                         // point 5 has no comment
        {1, 10, true, 0, 0, nullptr},                         // nor cream 11
    };
    for (const VoiceLanguage& lang : kVoiceLanguages) {
        SCOPED_TRACE(lang.lang);
        GameHarness h(screen(W, lang.lang));
        game4_main* d = enterDecorating(h);
        for (const Case& c : cases) {
            // Each case with a draw runs twice, once with a seed that lets the voice play and once
            // with one that does not. Cases without a draw run once.
            for (bool holds : {true, false}) {
                if (!c.mod && !holds) continue;
                SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.start) + (c.left ? " left" : " right") +
                             (holds ? " holds" : " fails"));
                // a seed whose first draw passes (or fails) the test
                long seed = 1;
                // With mod 0 the loop body never runs and seed stays 1. Otherwise the break skips
                // the increment, so seed is left at the value that was found.
                for (; c.mod; ++seed) {
                    srand48(seed);
                    if ((lrand48() % c.mod == c.rem) == holds) break;
                }
                srand48(seed);
                const long firstDraw = lrand48();
                selectTab(h, c.kind);
                d->value(game4_main::Kind(c.kind)) = c.start;
                const unsigned before = d->voiceId;
                h.clearRecords();
                const size_t calls = h.audio()->calls.size();
                // Seeded directly before the tap, after the tab switch, so that the first draw
                // falls to the comment and nothing earlier can use it up.
                srand48(seed);
                tapAt(h, arrow(W, c.left));
                std::vector<std::string> want{kClick};
                if (c.mod && holds) want.push_back(printf1(c.voice, lang.index));
                EXPECT_EQ(h.sounds(), want);
                if (c.mod && holds) {
                    EXPECT_NE(d->voiceId, before);
                    // A new comment cuts off the one before it. Before the first comment voiceId
                    // is 0, and then nothing may be stopped.
                    EXPECT_EQ(stoppedSince(h, calls), before ? std::vector<unsigned>{before} : std::vector<unsigned>{});
                } else {
                    EXPECT_EQ(d->voiceId, before);
                    EXPECT_TRUE(stoppedSince(h, calls).empty());
                }
                if (!c.mod) {
                    // If the press had drawn a number, this call would return the second of the
                    // sequence instead of the first.
                    EXPECT_EQ(lrand48(), firstDraw);  // nothing drawn
                }
                settle(h);
            }
        }
    }
}
