/*
 * Runs two popups frame by frame in a simulated game and checks what they do to the stored money,
 * the sounds, the board and the star bursts. The timeline tests read the harness clock right after
 * show() and measure later events from there. BurstWatch does the stepping in them, because a
 * burst removes itself when finished and a look at the end would miss it. Its list is then held
 * against a formula for the start times. The probe layer behind the popup tells whether a tap got
 * past it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/lwf/LWFNode.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/storage/UserDefault.h"
#include "engine/texture/Texture2D.h"
#include "frame/popup_result.h"
#include "frame/popup_timer.h"
#include "frame/popups/PopupTestSupport.h"

using namespace engine;
using namespace popuptest;

namespace {

// Values are those of the frame in which the burst was first seen, so later movement or scaling
// does not show here.
struct Burst {
    double t;  // seconds after show
    Vec2 at;
    float scale;
    int z;
};

// Notes every star burst that appears on the popup while frames are stepped.
class BurstWatch {
public:
    // `shown` has to come from the same harness clock, since step() subtracts it from h.time().
    // The popup is not retained, so it must be alive during step(); afterwards it may go.
    BurstWatch(GameHarness& h, Node* popup, double shown) : h_(h), popup_(popup), shown_(shown) {}
    // Gives back the references taken in step(), which may be the last ones if the popup is
    // already gone.
    ~BurstWatch() {
        for (Node* k : seen_) k->release();
    }
    // Seconds become whole frames at 60 a second, so step(1.0) is 60 frames. Looking after each
    // single frame keeps a recorded time within about a frame of the real start.
    void step(double seconds) {
        int n = int(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i) {
            h_.frames(1);
            for (Node* c : popup_->getChildren()) {
                auto* ps = dynamic_cast<ParticleSystemQuad*>(c);
                // insert() reports false for a burst already noted, so each one is recorded once
                // however many frames it lives.
                if (!ps || !seen_.insert(ps).second) continue;
                ps->retain();  // so that no new burst can take a gone one's address
                bursts.push_back({h_.time() - shown_, ps->getPosition(), ps->getScale(), ps->getLocalZOrder()});
                EXPECT_EQ(ps->getPlistPath(), "particle/star_par.plist");
                EXPECT_TRUE(ps->isAutoRemoveOnFinish());
            }
        }
    }
    std::vector<Burst> bursts;

private:
    GameHarness& h_;
    Node* popup_;
    double shown_;
    std::set<Node*> seen_;
};

// Returns the first match in findAll()'s order, parents before their children, or null if nothing
// shows that picture.
Sprite* spriteWith(Node* root, const std::string& picture) {
    for (Sprite* s : findAll<Sprite>(root))
        if (s->getTexture() && s->getTexture()->getPath() == picture) return s;
    return nullptr;
}

// The region starts 100 points above mid-height and 100 from the left: on 1024 x 768, x runs from
// 100 to 1024 and y from 484 to 768. An empty list passes, so the callers check the count first.
void expectInsideUpperScreen(const std::vector<Burst>& bursts, Size win) {
    for (const Burst& b : bursts) {
        EXPECT_EQ(b.at.x, std::floor(b.at.x));  // whole points
        EXPECT_EQ(b.at.y, std::floor(b.at.y));
        EXPECT_GE(b.at.x, 100);
        EXPECT_LE(b.at.x, std::trunc(win.width));
        EXPECT_GE(b.at.y, std::trunc(win.height / 2 + 100));
        EXPECT_LE(b.at.y, std::trunc(win.height));
    }
}

}  // namespace

TEST(PopupResult, PaysThreeCoinsAndPlaysItsTimelineOnAnyScreen) {
    struct Screen {
        float w, h;
    } screens[] = {{1024, 768}, {1280, 720}, {2560, 1080}};
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.w);
        GameHarness::Options o;
        o.width = sc.w;
        o.height = sc.h;
        GameHarness h(o);
        PopupProbeLayer* probe = enterProbe(h);
        Size win = Director::getInstance()->getWinSize();
        UserDefault* store = UserDefault::getInstance();
        // Starting from 5 makes the expected 8 prove that three coins are added to the store, not
        // written over it.
        store->setIntegerForKey("money", 5);

        auto* p = popup_result::create();
        // Cleared after create(), so the first two records belong to show() and their order, write
        // before flush, can be checked by index.
        h.clearRecords();
        p->show();
        double shown = h.time();
        // paid and flushed before anything runs
        EXPECT_EQ(store->getIntegerForKey("money"), 8);
        ASSERT_GE(h.records().size(), 2u);
        EXPECT_EQ(h.records()[0].kind, "store");
        EXPECT_EQ(h.records()[0].text.rfind("set money ", 0), 0u);
        EXPECT_EQ(h.records()[1].text, "flush");
        EXPECT_EQ(p->getParent(), runningScene());

        Sprite* board = spriteWith(p, "img/btn/vorlin_end_bg_01.png");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getParent(), p);
        // Starts 500 points above the top edge. On 1024 x 768 that is (512, 1268), and the rest
        // position checked below is (512, 254).
        EXPECT_EQ(board->getPosition(), Vec2(win.width / 2, win.height + 500));
        auto movies = findAll<LWFNode>(board);
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_EQ(movies[0]->getPath(), "lwf/vorlin_end_pig/vorlin_end_pig.lwf");
        EXPECT_EQ(movies[0]->getPosition(), Vec2(-110, 580));

        BurstWatch watch(h, p, shown);
        watch.step(1.0);
        EXPECT_EQ(board->getPosition(), Vec2(win.width / 2, win.height / 2 - 130));  // at rest after 0.8 s
        h.tap(win.width / 2, win.height / 2);  // claimed, and it does not close
        h.tap(5, 5);
        // The remaining time is taken from the clock in case the taps used up frames. They fall
        // between the bursts due at 0.95 s and 1.40 s, so they cannot blur a recorded time.
        watch.step(5.0 - (h.time() - shown));
        const std::vector<Burst>& bursts = watch.bursts;

        ASSERT_EQ(bursts.size(), size_t(popup_result::kBursts));
        for (size_t i = 0; i < bursts.size(); ++i) {
            // Burst 2, for example, is due at 0.5 + 0.9 = 1.4 s. The tolerance is one and a half
            // frames, 0.025 s.
            EXPECT_NEAR(bursts[i].t, 0.5 + 0.45 * double(i), 1.5 / 60) << i;
            EXPECT_FLOAT_EQ(bursts[i].scale, 0.8f);
            EXPECT_EQ(bursts[i].z, 0);  // over the veil, under the board
        }
        expectInsideUpperScreen(bursts, win);

        std::vector<double> children = timesOf(h, "sound", "snd/sfx/children.mp3");
        ASSERT_EQ(children.size(), 1u);
        // An exact match is possible because no frame runs between show() and the reading of the
        // clock.
        EXPECT_DOUBLE_EQ(children[0], shown);
        std::vector<double> coins = timesOf(h, "sound", "snd/sfx/mole.mp3");
        ASSERT_EQ(coins.size(), 3u);
        // Due at 1.0, 1.5 and 2.0 s, one for each coin paid.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(coins[i] - shown, 1.0 + 0.5 * double(i), 1.5 / 60);
        int coinSprites = 0;
        for (Sprite* s : findAll<Sprite>(board))
            if (s->getTexture()->getPath() == "img/btn/vorlin_end_obj_01.png") {
                ++coinSprites;
                EXPECT_FLOAT_EQ(s->getScale(), 1.0f);  // popped in
            }
        EXPECT_EQ(coinSprites, 3);

        EXPECT_TRUE(p->isShown());
        EXPECT_EQ(probe->reached(), 0);
        EXPECT_FALSE(h.logged("popup_result::~popup_result()"));
        // its way out: the scene is replaced
        Director::getInstance()->replaceScene(LoadingScene<PopupProbeLayer>::scene());
        h.frames(1);
        // The count, unlike logged(), also catches a second destruction. The money is read again
        // to show that leaving pays nothing more.
        EXPECT_EQ(countLines(h, "popup_result::~popup_result()"), 1);
        EXPECT_EQ(store->getIntegerForKey("money"), 8);
    }
}

TEST(PopupResult, EachShowingPaysAgain) {
    GameHarness h;
    enterProbe(h);
    UserDefault::getInstance()->setIntegerForKey("money", 0);
    for (int i = 0; i < 2; ++i) {
        popup_result::create()->show();
        h.step(4);
        // Cleared before the swap, so that the destructor line looked for below comes from this
        // round's popup.
        h.clearRecords();
        Director::getInstance()->replaceScene(PopupProbeLayer::createScene());
        ASSERT_TRUE(h.runUntilScene("PopupProbeLayer", 2));
        EXPECT_TRUE(h.logged("popup_result::~popup_result()"));
    }
    // Two showings of three coins each, from 0.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("money"), 6);
}

TEST(PopupResult, ItsBurstsStopWhenItsSceneGoesEarly) {
    GameHarness h;
    enterProbe(h);
    popup_result::create()->show();
    // Bursts were due at 0.5 and 0.95 s and the first coin sound at 1.0 s. The coin sounds of 1.5
    // and 2.0 s are still to come.
    h.step(1.2);  // two bursts so far
    Director::getInstance()->replaceScene(PopupProbeLayer::createScene());
    // Clearing after replaceScene() drops the sounds already played. The destructor line still
    // turns up later because the old scene goes in a following frame.
    h.clearRecords();
    // Runs well past 2.0 s on the popup's clock, when the last coin sound would have been due.
    h.step(4);
    EXPECT_TRUE(h.logged("popup_result::~popup_result()"));
    EXPECT_TRUE(h.sounds().empty());  // the pending coin sounds went with it
}

TEST(PopupTimer, DropsItsSheetAndFiresSevenBurstsWithoutReward) {
    GameHarness::Options o;
    o.width = 1280;
    o.height = 720;
    GameHarness h(o);
    PopupProbeLayer* probe = enterProbe(h);
    Size win = Director::getInstance()->getWinSize();
    UserDefault::getInstance()->setIntegerForKey("money", 4);
    auto* p = popup_timer::create();
    h.clearRecords();
    p->show();
    double shown = h.time();
    EXPECT_TRUE(findAll<LayerColor>(p).empty());  // no veil
    Sprite* sheet = spriteWith(p, "img/btn/tesk_popup_bg.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(spriteWith(sheet, "img/btn/03.png"), nullptr);

    BurstWatch watch(h, p, shown);
    watch.step(5.0);
    const std::vector<Burst>& bursts = watch.bursts;
    EXPECT_EQ(sheet->getPosition(), Vec2(win.width / 2, win.height / 2));
    ASSERT_EQ(bursts.size(), size_t(popup_timer::kBursts));
    for (size_t i = 0; i < bursts.size(); ++i) {
        // The last of the seven is due at 0.5 + 3.0 = 3.5 s, well inside the 5 s watched.
        EXPECT_NEAR(bursts[i].t, 0.5 + 0.5 * double(i), 1.5 / 60) << i;
        EXPECT_FLOAT_EQ(bursts[i].scale, 1.0f);
        EXPECT_EQ(bursts[i].z, 10);
    }
    expectInsideUpperScreen(bursts, win);
    // one fire sound with each burst, after the children's cheer
    std::vector<std::string> sounds = h.sounds();
    // One cheer plus seven fire sounds. Which of the two fire sounds plays is left open.
    ASSERT_EQ(sounds.size(), 8u);
    EXPECT_EQ(sounds[0], "snd/sfx/children.mp3");
    for (size_t i = 1; i < sounds.size(); ++i)
        EXPECT_TRUE(sounds[i] == "snd/sfx/fire_1.mp3" || sounds[i] == "snd/sfx/fire_2.mp3") << sounds[i];
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("money"), 4);

    // The tap is in a corner, away from the sheet. Even without a veil the popup has to keep it
    // from the probe.
    h.tap(5, 5);
    EXPECT_EQ(probe->reached(), 0);
    p->dismiss();
    h.frames(1);
    EXPECT_TRUE(h.logged("popup_timer::~popup_timer()"));
}
