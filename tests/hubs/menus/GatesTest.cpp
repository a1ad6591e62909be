/*
 * Opens the two gates that guard the grown-ups' page and the app pages, a multiplication question
 * and a two-finger swipe, and checks what passing, failing or leaving each one does. Each test
 * starts its own harness, brings up a menu or hub, and opens a gate through a button or directly.
 * Results are read from the running scene and from the harness's records of sounds, log lines and
 * bridge calls, which clearRecords empties between steps. Two pieces of shared state run through
 * the checks: the menu's isParentsOpen and the popup flag behind Management::isPopupOpen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "engine/ui/Label.h"
#include "frame/shop_detail.h"
#include "frame/shop_icn.h"
#include "hubs/counter_main.h"
#include "hubs/history_main.h"
#include "hubs/parents.h"
#include "hubs/popup_guesture.h"
#include "engine/renderer/Renderer.h"
#include "frame/popup_message.h"

using namespace menus;
using engine::Vec2;

namespace {

// A seed after which the gate draws a, b and then right-answer slot r.
long seedForSlot(int r, int& a, int& b) {
    // The search has no upper bound and ends at the first seed that fits. It uses up three draws
    // itself, so a caller has to seed again with the returned value before the gate draws. On
    // return a and b hold the factors that belong to that seed.
    for (long s = 1;; ++s) {
        srand48(s);
        // Both factors fall in 2 to 9: a draw of 13 gives 13 % 8 + 2 = 7. The order of the three
        // draws has to match the gate's own, or the predicted factors and slot would belong to
        // other draws.
        a = int(lrand48() % 8) + 2;
        b = int(lrand48() % 8) + 2;
        if (lrand48() % 3 == r) return s;
    }
}

bool gateUp() { return findFirst<popup_gate>(running()) != nullptr; }

// Goes round the buttons, so the index, which selects what passing does, is set by hand before the
// gate is shown.
popup_guesture* openSwipe(int index) {
    popup_guesture* g = popup_guesture::create();
    g->setIndex(index);
    g->show();
    return g;
}

// Two fingers down in one event, then the first moves `dy` along the gate's direction.
void swipe(GameHarness& h, popup_guesture* g, float dy) {
    // Direction 1 means upwards. With dy = 121 the first finger ends at y 521 for direction 1 and
    // at 279 otherwise; a negative dy moves it against the gate's direction.
    const float sign = g->direction == 1 ? 1.0f : -1.0f;
    h.touchDown(0, 450, 400);
    h.touchDown(1, 550, 400);
    h.frames(1);
    h.touchMove(0, 450, 400 + sign * dy);
    h.frames(1);
}

// Runs even after a passed gate has gone, so that neither finger is still down when the next case
// touches the screen.
void lift(GameHarness& h) {
    h.touchUp(0, 450, 400);
    h.touchUp(1, 550, 400);
    h.frames(1);
}

}  // namespace

TEST(HubsGates, MultiplicationAnswerLayoutForEachSlot) {
    GameHarness h;
    ASSERT_NE(enterMenu(h), nullptr);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        int a = 0, b = 0;
        // Seeding again replays the same three draws for the gate. Nothing between this line and
        // create may call lrand48, or the gate would get different numbers.
        srand48(seedForSlot(r, a, b));
        popup_gate* gate = popup_gate::create();
        gate->setIndex(1);
        gate->show();
        ASSERT_EQ(gate->a, a);
        ASSERT_EQ(gate->b, b);
        // Row r has the right product in column r. For a = 3 and b = 4 the rows are 12, 8, 9, then
        // 16, 12, 15, then 16, 15, 12. A wrong answer has one factor off by one, so it cannot
        // equal the product, but two wrong ones are equal when a equals b: 5 and 5 give 25, 20, 20
        // in row 0.
        const int layouts[3][3] = {{a * b, (a - 1) * b, a * (b - 1)},
                                   {(a + 1) * b, a * b, a * (b + 1)},
                                   {(a + 1) * b, a * (b + 1), a * b}};
        const float pw = gate->panel->getContentSize().width;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(gate->answers[i]->getTag(), layouts[r][i]);
            EXPECT_EQ(gate->answers[i]->getLabel()->getString(), std::to_string(layouts[r][i]));
            // The position belongs to the answer's parent, not to the answer itself; the three
            // parents stand 130 apart around the panel's middle.
            EXPECT_EQ(gate->answers[i]->getParent()->getPosition(), Vec2(pw / 2 - 130 + 130 * i, 60));
            EXPECT_EQ(gate->answers[i]->getParent()->getParent(), gate->panel);
        }
        // Looks only at the panel's direct children. The answers sit a level deeper, under their
        // own parents, so their labels are not mistaken for the question.
        engine::Label* question = nullptr;
        for (engine::Node* n : gate->panel->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(n)) question = l;
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getString(), std::to_string(a) + " X " + std::to_string(b) + " = ?");
        EXPECT_EQ(question->getPosition(), Vec2(pw / 2, 180));
        EXPECT_EQ(gate->panel->getPosition(), Vec2(512, 384));
        EXPECT_EQ(gate->getLocalZOrder(), PopupLayer::kPopupZOrder);
        gate->dismiss();
        h.frames(1);
    }
}

TEST(HubsGates, WrongAnswerOrTouchOutsideClosesAndClearsBothFlags) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    enum class Try { Wrong, Outside, OnPanel };
    // The first two tries must close the gate; the third must not, which shows that the closing
    // touch has to land outside the panel.
    for (Try t : {Try::Wrong, Try::Outside, Try::OnPanel}) {
        SCOPED_TRACE(int(t));
        h.clearRecords();
        tapNode(h, menu->parentsItem);
        EXPECT_TRUE(menu->isParentsOpen);
        popup_gate* gate = findFirst<popup_gate>(running());
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->index, 1);
        if (t == Try::Wrong) answer(h, gate, false);
        h.step(0.35);
        if (t == Try::Outside) h.tap(20, 20);
        // The panel is centred on (512, 384), so this point, 200 above the centre, still lies on
        // it.
        if (t == Try::OnPanel) h.tap(512, 384 + 200);
        if (t == Try::OnPanel) {
            EXPECT_TRUE(gateUp());
            EXPECT_TRUE(menu->isParentsOpen);
            // The tap closed nothing, so the gate is taken down by hand, and the checks for a
            // closed gate below are skipped.
            gate->dismiss();
            h.frames(1);
            continue;
        }
        EXPECT_FALSE(gateUp());
        EXPECT_FALSE(menu->isParentsOpen);
        EXPECT_FALSE(Management::isPopupOpen());
        EXPECT_FALSE(h.logged("right"));
        // Answering pops with the .wav, while the button that opened the gate pops with the .mp3,
        // so the extension matters here. Closing by a touch outside makes no such sound.
        EXPECT_EQ(h.soundPlayed("snd/sfx/pop_small.wav"), t == Try::Wrong);
        h.step(0.2);
        EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 768));
    }
}

TEST(HubsGates, RightAnswerDoesWhatTheIndexSays) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);

    // 2, from the apps button: the maker's apps page, both flags cleared
    tapNode(h, menu->appsItem);
    popup_gate* gate = findFirst<popup_gate>(running());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->index, 2);
    // Opening the gate must not reach the bridge yet; both calls are expected only after the right
    // answer.
    EXPECT_TRUE(h.bridgeLines().empty());
    answer(h, gate, true);
    EXPECT_TRUE(h.logged("right"));
    EXPECT_EQ(h.bridgeLines(), (std::vector<std::string>{"trackEvent (I)V 202", "openrecompanyapp ()V"}));
    EXPECT_FALSE(menu->isParentsOpen);
    EXPECT_FALSE(Management::isPopupOpen());
    EXPECT_FALSE(gateUp());

    // 1, from the grown-ups' button: the page comes down and stays open
    h.clearRecords();
    ASSERT_TRUE(lowerPage(h, menu));
    EXPECT_TRUE(h.logged("right"));
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(Management::isPopupOpen());
    EXPECT_FALSE(gateUp());
    // while it is down neither button opens anything
    h.clearRecords();
    // Management's popup flag is already clear at this point, so it cannot be what keeps these two
    // buttons quiet; the lowered page has to be.
    tapNode(h, menu->appsItem);
    tapNode(h, menu->parentsItem);
    EXPECT_FALSE(gateUp());
    EXPECT_TRUE(h.sounds().empty());

    // 3, from the promotion icon: the more-apps page, the lowered page left as it is
    shop_icn* icon = shop_icn::create();
    menu->addChild(icon, 990);
    h.step(2.3);  // risen
    h.clearRecords();
    tapNode(h, icon->button);
    gate = findFirst<popup_gate>(running());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->index, 3);
    // The tap on the icon brings only the gate; the more-apps page may appear only once the answer
    // is given.
    EXPECT_EQ(findFirst<shop_detail>(running()), nullptr);
    answer(h, gate, true);
    EXPECT_NE(findFirst<shop_detail>(running()), nullptr);
    EXPECT_FALSE(gateUp());
    EXPECT_TRUE(menu->isParentsOpen);
}

TEST(HubsGates, SwipeGatePassesBeyond120PointsAndClosesOnAnyLift) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);

    // passed with index 1: the page comes down and both flags end set
    popup_guesture* g = openSwipe(1);
    EXPECT_TRUE(menu->isParentsOpen);
    EXPECT_TRUE(shows(g->panel, "img/moreapps/parents_pop_bg_0.png"));
    // The direction is read from the gate instead of being assumed, so the checks hold for either
    // one. The word is logged on passing, which is why the failing swipe below looks for neither.
    const char* line = g->direction == 1 ? "up" : "down";
    h.step(0.35);
    swipe(h, g, 121);
    EXPECT_TRUE(h.logged("[2]"));
    EXPECT_TRUE(h.logged("2 touch"));
    EXPECT_TRUE(h.logged(line));
    EXPECT_TRUE(h.soundPlayed("snd/sfx/pop_small.mp3"));
    // The gate is destroyed within the swipe's own frames, while both fingers are still down, so g
    // must not be used from here on.
    EXPECT_TRUE(h.logged("popup_guesture::~popup_guesture()"));
    lift(h);
    h.step(0.2);
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(menu->isParentsOpen);
    EXPECT_FALSE(Management::isPopupOpen());  // the page is the menu's, not a popup
    // Takes the lowered page away, so the next gate starts from a menu with nothing open.
    menu->hideParents();

    // exactly 120 does not pass; lifting a finger then closes without the action
    h.clearRecords();
    g = openSwipe(1);
    h.step(0.35);
    // The limit is strict: 121 passed above and 120 must not.
    swipe(h, g, 120);
    EXPECT_FALSE(h.logged("up") || h.logged("down"));
    EXPECT_NE(findFirst<popup_guesture>(running()), nullptr);
    // The finger that never moved is the one lifted, so a lift of either finger is enough to close
    // the gate.
    h.touchUp(1, 550, 400);
    h.frames(1);
    EXPECT_EQ(findFirst<popup_guesture>(running()), nullptr);
    EXPECT_FALSE(menu->isParentsOpen);
    EXPECT_FALSE(Management::isPopupOpen());
    // The first finger is still down although the gate has gone; it has to go up before the next
    // case puts touch 0 down again.
    h.touchUp(0, 450, 520);
    h.frames(1);

    // fingers that come down in separate events never pass
    h.clearRecords();
    g = openSwipe(1);
    const float sign = g->direction == 1 ? 1.0f : -1.0f;
    h.step(0.35);
    h.touchDown(0, 450, 400);
    h.frames(1);
    h.touchDown(1, 550, 400);
    h.frames(1);
    // The move of 200 is well past the limit, so distance cannot be the reason this swipe fails.
    // The log shows the difference: [1] for fingers arriving one at a time, [2] for both in one
    // event.
    h.touchMove(0, 450, 400 + sign * 200);
    h.frames(1);
    EXPECT_TRUE(h.logged("[1]"));
    EXPECT_FALSE(h.logged("2 touch"));
    EXPECT_NE(findFirst<popup_guesture>(running()), nullptr);
    lift(h);
    EXPECT_EQ(findFirst<popup_guesture>(running()), nullptr);

    // index 2: the maker's apps page; index 3: passing only closes
    h.clearRecords();
    g = openSwipe(2);
    h.step(0.35);
    swipe(h, g, 200);
    lift(h);
    EXPECT_EQ(h.bridgeLines(), (std::vector<std::string>{"trackEvent (I)V 202", "openrecompanyapp ()V"}));
    EXPECT_FALSE(menu->isParentsOpen);
    EXPECT_FALSE(Management::isPopupOpen());

    h.clearRecords();
    g = openSwipe(3);
    h.step(0.35);
    swipe(h, g, 200);
    lift(h);
    h.step(0.2);
    EXPECT_EQ(findFirst<popup_guesture>(running()), nullptr);
    EXPECT_TRUE(h.bridgeLines().empty());
    // Passing with index 1 lowered this page; with index 3 it has to stay above the screen.
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 768));
}

// The promotion icon stands on hubs too, where the album may be open beneath its gate:
// closing the gate must leave the album's guard in place.
TEST(HubsGates, IconGateOnAHubLeavesTheAlbumGuardAlone) {
    GameHarness h;
    engine::Director::getInstance()->replaceScene(LoadingScene<counter_main>::scene());
    ASSERT_TRUE(h.runUntilScene("counter_main", 3));
    h.step(1.2);
    history_main::create()->show();
    h.step(1);
    ASSERT_TRUE(Management::isPopupOpen());
    shop_icn* icon = shop_icn::create();
    h.layer()->addChild(icon, 990);
    h.step(2.3);

    tapNode(h, icon->button);
    popup_gate* gate = findFirst<popup_gate>(running());
    ASSERT_NE(gate, nullptr);
    // On the menu a wrong answer ends with the popup flag clear. Here the album was open first, so
    // the flag has to survive the gate.
    answer(h, gate, false);
    EXPECT_FALSE(gateUp());
    EXPECT_TRUE(Management::isPopupOpen());
    h.clearRecords();
    // Checks the guard by its effect as well as by its flag: a touch that got through to the till
    // would ring it or change the scene.
    h.tap(1024 / 2 + 110, 768 / 2 - 60);  // the till, under the album
    EXPECT_FALSE(h.soundPlayed("snd/sfx/cash.mp3"));
    EXPECT_EQ(h.sceneName(), "counter_main");
}

TEST(HubsGates, SwipeGateWantsItsOwnDirectionAndActsOnce) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    for (int direction : {1, 2}) {
        SCOPED_TRACE(direction);
        // the other way, however far, does not pass
        popup_guesture* g = openSwipe(2);
        // Overwrites the direction the gate came with, so both directions are tested on every run.
        g->direction = direction;
        h.step(0.35);
        h.clearRecords();
        // A negative distance goes against the gate: direction 1 ends at y 100 and direction 2 at
        // y 700, both much farther than 120.
        swipe(h, g, -300);
        EXPECT_NE(findFirst<popup_guesture>(running()), nullptr);
        EXPECT_TRUE(h.bridgeLines().empty());
        lift(h);
        EXPECT_EQ(findFirst<popup_guesture>(running()), nullptr);

        // passed: further moves in the same frame, before the gate is gone, do nothing
        g = openSwipe(2);
        g->direction = direction;
        h.step(0.35);
        h.clearRecords();
        const float sign = direction == 1 ? 1.0f : -1.0f;
        engine::Touch first(0, Vec2(450, 400)), second(1, Vec2(550, 400));
        // Calling the handlers directly lets no frame run between the events, so the gate still
        // exists when the second move and the lift reach it. The first move, by 150, already
        // passes; the one to 200 would act a second time if passing were not remembered.
        g->onTouchesBegan({&first, &second}, nullptr);
        first.moveTo(Vec2(450, 400 + sign * 150));
        g->onTouchesMoved({&first}, nullptr);
        first.moveTo(Vec2(450, 400 + sign * 200));
        g->onTouchesMoved({&first}, nullptr);
        g->onTouchesEnded({&first}, nullptr);
        EXPECT_EQ(count(h.bridgeLines(), "openrecompanyapp ()V"), 1);
        EXPECT_EQ(count(h.sounds(), "snd/sfx/pop_small.mp3"), 1);
        h.frames(1);
        EXPECT_EQ(findFirst<popup_guesture>(running()), nullptr);
    }
}

// The Back key on an open gate brings the exit question over it: the question, drawn last,
// hides the gate's answers and takes their touches; once it is answered No the gate is back.
TEST(HubsGates, TheExitQuestionOverAGateLiesOnTopAndTakesItsTouches) {
    GameHarness h;
    index_page* menu = enterMenu(h);
    ASSERT_NE(menu, nullptr);
    tapNode(h, menu->parentsItem);
    popup_gate* gate = findFirst<popup_gate>(running());
    ASSERT_NE(gate, nullptr);
    h.step(0.35);
    h.back();
    h.step(0.35);
    popup_message* question = findFirst<popup_message>(running());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(Management::isPopupOpen());

    // what is drawn: every answer of the gate before the question's panel
    engine::Sprite* questionPanel = nullptr;
    for (engine::Sprite* s : findAll<engine::Sprite>(question))
        if (shows(s, "img/popup/popup_bg.png")) questionPanel = s;
    ASSERT_NE(questionPanel, nullptr);
    engine::RenderBackend* backend = engine::Renderer::backend();
    // Recording covers a single frame, and the list is copied out before recording is switched
    // off.
    backend->setRecording(true);
    h.frames(1);
    const std::vector<engine::DrawRecord> draws = backend->recordedDraws();
    backend->setRecording(false);
    // Gives the position of the texture's last draw, or -1 if it was not drawn. The checks for at
    // least 0 below are needed because -1 would otherwise count as drawn before the panel.
    auto lastDrawOf = [&](engine::Texture2D* t) {
        int at = -1;
        for (size_t i = 0; i < draws.size(); ++i)
            if (draws[i].texture == t) at = int(i);
        return at;
    };
    const int panelAt = lastDrawOf(questionPanel->getTexture());
    ASSERT_GE(panelAt, 0);
    for (engine::MenuItemFont* item : gate->answers) {
        const int answerAt = lastDrawOf(item->getLabel()->getTexture());
        ASSERT_GE(answerAt, 0) << item->getTag();
        EXPECT_LT(answerAt, panelAt) << item->getTag();
    }

    // the right answer under the question answers nothing
    h.clearRecords();
    // Wrong answers cannot share the product's tag, so exactly one item is tapped.
    for (engine::MenuItemFont* item : gate->answers)
        if (item->getTag() == gate->a * gate->b) tapNode(h, item);
    h.step(0.2);
    EXPECT_FALSE(h.logged("right"));
    EXPECT_FALSE(h.soundPlayed("snd/sfx/pop_small.wav"));
    EXPECT_TRUE(gateUp());
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 768));

    // No closes the question alone: the gate (still counted open) answers again
    engine::MenuItemImage* no = nullptr;
    // The No button is told from the other by its place: its parent stands in the right half of
    // the question's panel.
    for (engine::MenuItemImage* item : findAll<engine::MenuItemImage>(question))
        if (item->getParent()->getPositionX() > questionPanel->getContentSize().width / 2) no = item;
    ASSERT_NE(no, nullptr);
    tapNode(h, no);
    h.frames(2);
    EXPECT_EQ(findFirst<popup_message>(running()), nullptr);
    EXPECT_TRUE(gateUp());
    // Closing the question must not clear the popup flag, because the gate beneath it is still
    // open.
    EXPECT_TRUE(Management::isPopupOpen());
    ASSERT_TRUE(menu->isParentsOpen);
    answer(h, gate, true);
    h.step(0.2);
    EXPECT_TRUE(h.logged("right"));
    EXPECT_EQ(menu->parentsPage->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(Management::isPopupOpen());
}
