/*
 * Plays the street scene as a child would and checks its exits, layout, snow, traffic, door,
 * shutters, boy, cart and album button. Most tests build a Street, which starts a game, stores the
 * Christmas setting and enters the scene, and then count time from t0 or from the recorded sound
 * of a tap. Two logs are read: the harness's records of sounds and scenes, and the audio backend's
 * calls, which also hold the stops. They are cleared separately, so a test that compares both has
 * to reset both just before the action.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../album/HubStage.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/texture/SpriteFrame.h"
#include "frame/snow.h"
#include "hubs/building_boy.h"
#include "hubs/building_car.h"
#include "hubs/building_cart.h"
#include "hubs/building_firetruck.h"
#include "hubs/building_main.h"
#include "hubs/building_made.h"
#include "hubs/index_char.h"
#include "hubs/locks.h"

using namespace hubstage;
using engine::Vec2;

namespace {

// The default stage. Tests on a wider one use their own local w.
constexpr float W = 1024, H = 768;

// The street on stage after its fade; t0 is when it took the stage, where its timers start.
struct Street {
    // The order matters: the harness must be running before the setting can be stored, and the
    // setting must be stored before the street is built from it.
    explicit Street(const GameHarness::Options& o = GameHarness::Options(), bool xmas = false) : h(o) {
        store()->setBoolForKey("xmas", xmas);
        t0 = enter<building_main>(h);
        street = building_main::sharedbuilding_main();
    }
    // Declared first, so it is constructed before the other members and destroyed after them.
    GameHarness h;
    double t0 = -1;
    building_main* street = nullptr;

    engine::RecordingAudioBackend* audio() const { return h.audio(); }
    // Counts since the last clearRecords, not since the start.
    int played(const std::string& path) const { return count(h.sounds(), path); }
    std::vector<std::string> loaders() const {
        std::vector<std::string> out;
        // A prefix test, so the black loader's name would be listed as well.
        for (const std::string& s : h.scenes())
            if (s.rfind("LoadingScene", 0) == 0) out.push_back(s);
        return out;
    }
    // The ids of the effects stopped one by one, in order.
    std::vector<unsigned> stopped() const {
        // Read from the backend's calls, which clearRecords is not relied on to empty: tests clear
        // `calls` themselves.
        std::vector<unsigned> out;
        for (const auto& c : audio()->calls)
            if (c.op == "effect-stop") out.push_back(c.id);
        return out;
    }
    // When each effect from `path` was played.
    std::vector<double> when(const std::string& path) const {
        std::vector<double> out;
        for (const auto& r : h.records())
            if (r.kind == "sound" && r.text == path) out.push_back(r.t);
        return out;
    }
    // Counts the sounds whose path begins with `prefix`, whichever file was picked.
    int voices(const char* prefix) const {
        int n = 0;
        for (const std::string& s : h.sounds()) n += s.rfind(prefix, 0) == 0;
        return n;
    }
    void tapAt(const engine::Node* n) {
        Vec2 p = n->convertToWorldSpaceAR(Vec2(0, 0));
        h.tap(p.x, p.y);
    }
};

// The door and the shutters may each say either of these two lines, so the tests accept both.
bool isPemoVoice(const std::string& s) { return s == "snd/building/pemo_0_1.mp3" || s == "snd/building/pemo_1_1.mp3"; }

// The name has a fixed 0 before the number, so n must be a single digit: 4 gives
// vorlin_building_door04.png.
engine::SpriteFrame* doorFrame(int n) {
    char name[64];
    snprintf(name, sizeof name, "vorlin_building_door0%d.png", n);
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

TEST(HubsStreet, OwnMusicAndEveryWayOut) {
    struct Case {
        const char* how;
        const char* loader;
    } cases[] = {
        {"back button", "LoadingScene<index_page>"},
        {"out button", "LoadingScene<counter_main>"},
        {"back key", "LoadingScene<index_page>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameHarness h;
        // Another scene's music is left running, so the street has to stop it before starting its
        // own.
        engine::SimpleAudioEngine::getInstance()->playBackgroundMusic("snd/bgm/bgm_1.mp3", true);
        h.step(2);
        // every visit starts the street's music from its beginning
        for (int visit = 0; visit < 2; ++visit) {
            // The second round enters the street from the street itself, and the same three calls
            // must come again in the same order.
            h.audio()->calls.clear();
            enter<building_main>(h);
            auto& calls = h.audio()->calls;
            // Stops the test before the first three calls are indexed.
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls[0].op, "music-stop");
            EXPECT_EQ(calls[1].op, "music-play");
            EXPECT_EQ(calls[1].path, "snd/bgm/city.mp3");
            EXPECT_TRUE(calls[1].loop);
            EXPECT_EQ(calls[2].op, "music-volume");
            EXPECT_FLOAT_EQ(calls[2].value, 0.1f);
        }
        EXPECT_TRUE(h.audio()->isMusicPlaying());
        h.clearRecords();
        h.audio()->calls.clear();
        std::string how = c.how;
        // The two buttons are mirrored: back at (50, 718), out at (974, 718).
        if (how == "back button") h.tap(50, H - 50);
        else if (how == "out button") h.tap(W - 50, H - 50);
        else h.back();
        h.frames(2);
        ASSERT_GE(h.audio()->calls.size(), 2u);
        // All three exits share this order: the music stops first, then the click plays.
        EXPECT_EQ(h.audio()->calls[0].op, "music-stop");
        EXPECT_EQ(h.audio()->calls[1].path, "snd/sfx/pop_small.mp3");
        ASSERT_FALSE(h.scenes().empty());
        EXPECT_EQ(h.scenes().front(), c.loader);
        // Two frames after the exit the shared pointer is already cleared and the old street
        // destroyed, so nothing may reach it through the pointer any more.
        EXPECT_EQ(building_main::sharedbuilding_main(), nullptr);
        EXPECT_TRUE(h.logged("building_main::~building_main()"));
    }
}

TEST(HubsStreet, LayoutAndChristmasLook) {
    for (bool xmas : {false, true}) {
        SCOPED_TRACE(xmas);
        // On the wide stage a place measured from the left edge instead of the centre would show
        // up: the boy belongs at 683 - 370 = 313.
        Street s(screen(1366), xmas);
        building_main* st = s.street;
        ASSERT_NE(st, nullptr);
        const float w = 1366, cx = w / 2, cy = H / 2;
        EXPECT_EQ(st->boy->getPosition(), Vec2(cx - 370, cy - 150));
        EXPECT_EQ(st->boy->getLocalZOrder(), 5);
        EXPECT_EQ(st->cart->getPosition(), Vec2(cx - 280, cy - 130));
        EXPECT_EQ(st->door->getPosition(), Vec2(cx + 337, cy - 67));
        EXPECT_EQ(st->maid->getPosition(), Vec2(cx + 340, cy - 75));
        EXPECT_EQ(st->maid->getLocalZOrder(), 1);
        EXPECT_EQ(st->shutter1->getPosition(), Vec2(cx + 566, cy - 70));
        EXPECT_EQ(st->shutter2->getPosition(), Vec2(cx + 365, cy + 240));
        EXPECT_EQ(st->waiter->getPosition(), Vec2(cx - 84, 440));
        EXPECT_FLOAT_EQ(st->waiter->getScale(), 0.5f);
        EXPECT_EQ(label(st->waiter, "index_waiter"), "breath");
        EXPECT_EQ(label(st->boy, building_boy::kInstance), "breath");

        const char* xmasPics[] = {"img/xmas/vorlin_building01.png", "img/xmas/vorlin_building02.png",
                                  "img/xmas/vorlin_building03.png"};
        const char* plainPics[] = {"img/building/vorlin_building_bg02.png", "img/building/vorlin_building_bg03.png",
                                   "img/building/vorlin_building_bg05.png"};
        // The first Christmas picture lies one layer higher than the plain one it replaces. The
        // other two keep layer 2.
        const int xmasZ[] = {3, 2, 2};
        for (int i = 0; i < 3; ++i) {
            auto shown = showing(st, xmas ? xmasPics[i] : plainPics[i]);
            // Exactly one sprite shows each picture, and the check below makes sure that the other
            // look's picture is not lying underneath.
            ASSERT_EQ(shown.size(), 1u) << i;
            EXPECT_EQ(shown[0]->getLocalZOrder(), xmas ? xmasZ[i] : 2);
            EXPECT_TRUE(showing(st, xmas ? plainPics[i] : xmasPics[i]).empty());
        }
    }
}

TEST(HubsStreet, SnowOnlyInChristmasMode) {
    {
        Street s;
        // With a flake every second, ten seconds would be ample for one to appear.
        s.h.step(10);
        EXPECT_TRUE(findAll<snow>(s.street).empty());
    }
    Street s(GameHarness::Options(), true);
    // flakes fall 2 points a frame and go at y -100: nine at most are in the air
    int large = 0, small = 0;
    // (the street has been up for 1 s: its first flake is just made)
    for (int k = 1; k <= 30; ++k) {
        // The first flake is already there when the street is entered. For each later one the test
        // stops a frame early, sees that none is new, then steps the one frame that makes it.
        if (k > 1) {
            stepTo(s.h, s.t0 + k - kFrame);
            int fresh = 0;
            // Within one frame's fall of the top counts as new. The previous flake is 59 frames
            // old by then and has fallen 118 points, so it is not counted.
            for (snow* f : findAll<snow>(s.street)) fresh += f->getPositionY() >= building_main::kSnowTop - 2;
            EXPECT_EQ(fresh, 0) << "before " << k << " s";
            s.h.frames(1);
        }
        EXPECT_NEAR(s.h.time(), s.t0 + k, kFrame / 2);
        std::vector<snow*> flakes = findAll<snow>(s.street);
        EXPECT_LE(flakes.size(), 9u);
        snow* newest = nullptr;
        for (snow* f : flakes)
            if (f->getPositionY() == building_main::kSnowTop) {
                // A flake is at exactly the starting height only in the frame it is made, so a
                // second one there would mean that two were made at once.
                EXPECT_EQ(newest, nullptr) << "two new flakes at " << k << " s";
                newest = f;
            }
        ASSERT_NE(newest, nullptr) << k << " s";
        EXPECT_GE(newest->getPositionX(), 0);
        EXPECT_LE(newest->getPositionX(), W);
        const bool isLarge = newest->getContentSize().width == 100;
        // Only two widths exist: whatever is not 100 wide must be exactly 70.
        EXPECT_EQ(newest->getContentSize().width, isLarge ? 100 : 70);
        EXPECT_EQ(newest->movie->getPath(),
                  isLarge ? "lwf/index_snow02/index_snow02.lwf" : "lwf/index_snow01/index_snow01.lwf");
        EXPECT_FLOAT_EQ(newest->getScale(), isLarge ? 1.0f : 0.7f);
        // Small flakes are drawn in front of large ones.
        EXPECT_EQ(newest->getLocalZOrder(), isLarge ? 90 : 100);
        (isLarge ? large : small)++;
    }
    // The size of a given flake is not fixed, so only bounds are checked. With 30 flakes in all,
    // between 4 and 15 may be large.
    EXPECT_GE(large, 4);
    EXPECT_GE(small, large);

    // the flake sways 50 points either way on screen while it falls
    Street t(GameHarness::Options(), true);
    // A second street, stopped at its first flake, so that there is just one to follow.
    stepTo(t.h, t.t0 + 1);
    std::vector<snow*> first = findAll<snow>(t.street);
    ASSERT_EQ(first.size(), 1u);
    snow* f = first[0];
    auto screenX = [f]() { return f->movie->convertToWorldSpace(Vec2(0, 0)).x; };
    // The sway is read from the movie's place on screen and the fall from the flake node's own y.
    const float x0 = screenX(), y0 = f->getPositionY();
    t.h.step(1.5);
    // The sway goes left first: 50 points after 1.5 s and back in line after 3 s. In the first 90
    // frames the flake falls 180 points.
    EXPECT_NEAR(screenX(), x0 - 50, 0.5);
    EXPECT_NEAR(f->getPositionY(), y0 - 2 * 90, 0.01);
    t.h.step(1.5);
    EXPECT_NEAR(screenX(), x0, 0.5);
}

TEST(HubsStreet, TrafficTakesTurns) {
    Street s(screen(1200));
    const float w = 1200;
    std::vector<double> claxon, fire;
    std::vector<building_firetruck*> fireTrucks;
    // Counts from 1 because the street has already been up for a second, and runs past 130 to
    // catch the third fire truck.
    for (double t = 1; t < 131; t += kFrame) {
        s.h.frames(1);
        auto cars = findAll<building_car>(s.street);
        auto fires = findAll<building_firetruck>(s.street);
        // Trucks and fire trucks share one lane in time: no frame may have two vehicles.
        EXPECT_LE(cars.size() + fires.size(), 1u);
        // The horn plays in the frame the truck is made, so the truck must still be at its
        // starting place. Clearing the records afterwards lets the next horn be found as a new
        // one.
        if (s.h.timeOf("sound", "snd/sfx/claxon.mp3") >= 0) {
            claxon.push_back(s.h.timeOf("sound", "snd/sfx/claxon.mp3") - s.t0);
            ASSERT_EQ(cars.size(), 1u);
            EXPECT_EQ(cars[0]->getPosition(), Vec2(w + 700, 130));
            EXPECT_FLOAT_EQ(cars[0]->getScale(), 0.4f);
            EXPECT_EQ(cars[0]->getLocalZOrder(), 10);
            s.h.clearRecords();
        }
        if (s.h.timeOf("sound", "snd/sfx/fire_car.mp3") >= 0) {
            fire.push_back(s.h.timeOf("sound", "snd/sfx/fire_car.mp3") - s.t0);
            ASSERT_EQ(fires.size(), 1u);
            building_firetruck* ft = fires[0];
            // A mirrored fire truck starts beyond the right edge, an unmirrored one beyond the
            // left. The side is not fixed, so either is accepted, but scale and place must match.
            if (ft->getScaleX() < 0) {
                EXPECT_EQ(ft->getPosition(), Vec2(w + 800, 100));
                EXPECT_FLOAT_EQ(ft->getScaleX(), -0.8f);
            } else {
                EXPECT_EQ(ft->getPosition(), Vec2(-800, 100));
                EXPECT_FLOAT_EQ(ft->getScaleX(), 0.8f);
            }
            EXPECT_FLOAT_EQ(ft->getScaleY(), 0.8f);
            fireTrucks.push_back(ft);
            s.h.clearRecords();
        }
        // a truck crosses in 9 s, a fire truck in 6 s, then each is gone
        double since = claxon.empty() ? -1 : s.h.time() - s.t0 - claxon.back();
        // One frame on either side of the 9 s is left unchecked. The upper limit of 25 is when the
        // fire truck follows, as with 15 and 40; the next truck comes 20 s after that, at 60.
        if (since > 9 + kFrame && since < 25) {
            EXPECT_TRUE(cars.empty()) << since;
        } else if (since > 0 && since < 9 - kFrame) {
            EXPECT_EQ(cars.size(), 1u) << since;
        }
        double sinceFire = fire.empty() ? -1 : s.h.time() - s.t0 - fire.back();
        if (sinceFire > 6 + kFrame && sinceFire < 20) {
            EXPECT_TRUE(fires.empty()) << sinceFire;
        }
    }
    const std::vector<double> trucksAt = {15, 60, 105}, firesAt = {40, 85, 130};
    // The sizes must match before the loop below indexes the lists, and they also rule out extra
    // vehicles.
    ASSERT_EQ(claxon.size(), trucksAt.size());
    ASSERT_EQ(fire.size(), firesAt.size());
    for (size_t k = 0; k < trucksAt.size(); ++k) {
        EXPECT_NEAR(claxon[k], trucksAt[k], kFrame / 2);
        EXPECT_NEAR(fire[k], firesAt[k], kFrame / 2);
    }
}

TEST(HubsStreet, DoorKnockOpenAndClose) {
    Street s;
    building_main* st = s.street;
    // Without this a missing frame would be null, and comparing the door's frame with it would
    // prove nothing.
    ASSERT_NE(doorFrame(4), nullptr);
    const Vec2 door = st->door->getPosition();
    // a shutter's voice first: the door's voice stops it
    s.h.tap(W / 2 + 496, H / 2 - 70);
    const unsigned shutterVoice = st->voiceId;
    ASSERT_NE(shutterVoice, 0u);
    // Long enough for the shutter to slide out and home again, so only its voice id carries over.
    s.h.step(2);
    s.h.clearRecords();
    s.audio()->calls.clear();

    // of two fingers only the first counts
    s.h.touchDown(0, 300, 600);
    // The first finger rests on an empty spot and this second one on the door. The door must
    // ignore it.
    s.h.touchDown(1, door.x, door.y);
    s.h.frames(1);
    s.h.touchUp(0, 300, 600);
    s.h.touchUp(1, door.x, door.y);
    s.h.frames(1);
    EXPECT_EQ(s.played("snd/sfx/knock_3.mp3"), 0);

    s.h.touchDown(0, door.x, door.y);
    s.h.frames(1);
    s.h.touchUp(0, door.x, door.y);
    ASSERT_EQ(s.when("snd/sfx/knock_3.mp3").size(), 1u);
    // All door times below count from the moment the knock was heard.
    const double knock = s.when("snd/sfx/knock_3.mp3")[0];
    EXPECT_TRUE(st->isDoorBusy);
    EXPECT_EQ(s.played("snd/sfx/knock_3.mp3"), 1);
    // the maid behind the door greets as well
    EXPECT_EQ(label(st->maid, building_made::kInstance), "hi");
    stepTo(s.h, knock + 0.5);
    s.h.tap(door.x, door.y);  // ignored: the door is busy
    // stepTo stops up to half a frame early, so the extra half frame makes sure that the frame due
    // at 1 s has run.
    stepTo(s.h, knock + 1 + kFrame / 2);
    EXPECT_NEAR(s.h.timeOf("sound", "snd/sfx/door_open1.mp3"), knock + 1, kFrame / 2);
    auto sounds = s.h.sounds();
    ASSERT_GE(sounds.size(), 3u);
    // The voice comes immediately before the opening sound, so it is the last sound but one.
    EXPECT_TRUE(isPemoVoice(sounds[sounds.size() - 2])) << sounds[sounds.size() - 2];
    // The voice id is shared by door and shutters: the door stops the one stored there, then
    // stores its own.
    EXPECT_EQ(s.stopped(), std::vector<unsigned>{shutterVoice});
    const unsigned doorVoice = st->voiceId;
    EXPECT_NE(doorVoice, shutterVoice);
    stepTo(s.h, knock + 1.4 + kFrame);
    // The door needs 0.4 s to reach its fourth picture, from 1 s to 1.4 s after the knock.
    EXPECT_EQ(st->door->getSpriteFrame(), doorFrame(4));
    stepTo(s.h, knock + 3);
    s.h.tap(door.x, door.y);  // still ignored
    // Covers both ignored taps, the one at 0.5 s and the one at 3 s.
    EXPECT_EQ(s.played("snd/sfx/knock_3.mp3"), 1);
    EXPECT_EQ(st->door->getSpriteFrame(), doorFrame(4));
    stepTo(s.h, knock + 4 + kFrame / 2);
    // The door is free again as soon as it starts to close at 4 s, not when it is shut at 4.4 s.
    EXPECT_FALSE(st->isDoorBusy);
    // a knock while it closes is taken, and the door opens again 1 s later
    stepTo(s.h, knock + 4.2);
    s.h.touchDown(0, door.x, door.y);
    s.h.frames(1);
    s.h.touchUp(0, door.x, door.y);
    ASSERT_EQ(s.when("snd/sfx/knock_3.mp3").size(), 2u);
    const double second = s.when("snd/sfx/knock_3.mp3")[1];
    stepTo(s.h, knock + 4.4 + kFrame);
    // The knock at 4.2 s does not interrupt the closing, which still ends on the first picture.
    EXPECT_EQ(st->door->getSpriteFrame(), doorFrame(1));
    stepTo(s.h, second + 1 + kFrame / 2);
    ASSERT_EQ(s.when("snd/sfx/door_open1.mp3").size(), 2u);
    EXPECT_NEAR(s.when("snd/sfx/door_open1.mp3")[1], second + 1, kFrame / 2);
    // The calls were not cleared in between, so the list has grown by the door's own first voice,
    // stopped by its second.
    EXPECT_EQ(s.stopped(), (std::vector<unsigned>{shutterVoice, doorVoice}));
    stepTo(s.h, second + 1.4 + kFrame);
    EXPECT_EQ(st->door->getSpriteFrame(), doorFrame(4));
}

TEST(HubsStreet, ShuttersSlideOneAtATime) {
    Street s;
    building_main* st = s.street;
    const Vec2 rest1 = st->shutterRest(1), rest2 = st->shutterRest(2);
    // A shutter slides 70 points to the left, onto the spot where its button is. That is why the
    // button is tapped at the `out` position.
    const Vec2 out1 = rest1 - Vec2(70, 0), out2 = rest2 - Vec2(70, 0);
    s.h.clearRecords();
    s.h.tap(out1.x, out1.y);
    ASSERT_EQ(s.when("snd/sfx/pop_small.mp3").size(), 1u);
    const double t = s.when("snd/sfx/pop_small.mp3")[0];
    auto sounds = s.h.sounds();
    ASSERT_EQ(sounds.size(), 2u);
    // The voice starts before the click, the reverse of the order at the door, where the knock
    // comes first.
    EXPECT_TRUE(isPemoVoice(sounds[0])) << sounds[0];
    EXPECT_EQ(sounds[1], "snd/sfx/pop_small.mp3");
    stepTo(s.h, t + 0.15 + kFrame);
    EXPECT_EQ(st->shutter1->getPosition(), out1);
    // out: its button does nothing, not even a click
    s.h.tap(out1.x, out1.y);
    EXPECT_EQ(s.h.sounds().size(), 2u);
    // It is still out 1.6 s after the click and home at 1.8 s, so these two checks enclose the way
    // back.
    stepTo(s.h, t + 1.6);
    EXPECT_EQ(st->shutter1->getPosition(), out1);
    stepTo(s.h, t + 1.8 + kFrame);
    EXPECT_EQ(st->shutter1->getPosition(), rest1);

    // the other shutter's button sends the first one home in 0.15 s as the second goes out
    s.h.tap(out1.x, out1.y);
    // Half a second is enough to be fully out and well short of the return, so the second tap
    // meets a shutter that is waiting.
    s.h.step(0.5);
    ASSERT_EQ(st->shutter1->getPosition(), out1);
    const unsigned firstVoice = st->voiceId;
    s.audio()->calls.clear();
    s.h.clearRecords();
    s.h.tap(out2.x, out2.y);
    ASSERT_EQ(s.when("snd/sfx/pop_small.mp3").size(), 1u);
    const double t2 = s.when("snd/sfx/pop_small.mp3")[0];
    EXPECT_NE(st->voiceId, firstVoice);
    EXPECT_TRUE(s.stopped().empty());  // a shutter's voice cuts nothing short
    stepTo(s.h, t2 + 0.15 + kFrame / 2);
    // Both shutters move at the same time: the first is home when the second has arrived.
    EXPECT_EQ(st->shutter1->getPosition(), rest1);
    EXPECT_EQ(st->shutter2->getPosition(), out2);
    // Passes the moment when the first shutter's own return was due. That return must not move it
    // again, and the second one must come home by itself.
    s.h.step(2);
    EXPECT_EQ(st->shutter1->getPosition(), rest1);
    EXPECT_EQ(st->shutter2->getPosition(), rest2);
}

TEST(HubsStreet, BoyWavesOrMoonwalks) {
    Street s;
    building_boy* boy = s.street->boy;
    const Vec2 home = boy->getPosition();
    // left of the cart, so only the boy is touched
    const Vec2 spot = home - Vec2(30, 0);
    // taps until a moonwalk follows a wave
    unsigned before = 0;
    // Which reaction a tap brings is not fixed, so the loop goes on until it has seen at least one
    // wave and then a moonwalk, with 40 taps at most.
    int waves = 0;
    for (int i = 0; i < 40; ++i) {
        s.h.clearRecords();
        s.audio()->calls.clear();
        before = boy->lastVoiceId;
        s.h.tap(spot.x, spot.y);
        if (boy->isMoonwalking) {
            // The loop ends with the records of this one tap still in place, and the checks below
            // depend on them.
            if (waves > 0) break;
            // A moonwalk before any wave is waited out: it lasts 6 s, and touches are refused
            // until then.
            s.h.step(6.2);
            continue;
        }
        ++waves;
        EXPECT_EQ(label(boy, building_boy::kInstance), "hi");
        EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"snd/building/pemo_1_0.mp3"});
        // On the first tap `before` is 0, meaning no voice yet, so nothing may be stopped. Later
        // taps stop exactly the previous voice.
        EXPECT_EQ(s.stopped(), before ? std::vector<unsigned>{before} : std::vector<unsigned>{});
        s.h.step(0.2);
    }
    ASSERT_TRUE(boy->isMoonwalking);
    ASSERT_GT(waves, 0);
    ASSERT_EQ(s.when("snd/building/pemo_2_0.mp3").size(), 1u);
    const double t = s.when("snd/building/pemo_2_0.mp3")[0];
    EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"snd/building/pemo_2_0.mp3"});
    EXPECT_TRUE(boy->moonwalkMovie->isVisible());
    // The boy has two movies and shows one at a time. They must be swapped back when the walk
    // ends.
    EXPECT_FALSE(boy->movie->isVisible());
    EXPECT_EQ(boy->moonwalkMovie->lwf->currentLabel(building_boy::kMoonInstance), "moonwalk");
    EXPECT_FLOAT_EQ(boy->moonwalkMovie->getScaleX(), -0.49f);
    // either reaction first stops the voice still running
    EXPECT_EQ(s.stopped(), std::vector<unsigned>{before});

    // touches on him are refused for the whole 6 s, wherever he is
    auto refuses = [&](double at) {
        SCOPED_TRACE(at);
        stepTo(s.h, t + at);
        // Taken afresh each time because he is moving. The handler is asked directly first, then a
        // real tap goes through the normal touch path.
        Vec2 p = boy->getPosition();
        engine::Touch touch(9, p);
        EXPECT_FALSE(boy->onTouchBegan(&touch, nullptr));
        // Only voices are compared: his way crosses the cart, and a tap landing there would add a
        // click that has nothing to do with him.
        const int heard = s.voices("snd/building/");
        s.h.tap(p.x, p.y);
        EXPECT_EQ(s.voices("snd/building/"), heard);
        EXPECT_TRUE(boy->isMoonwalking);
    };
    refuses(1.0);
    refuses(2.9);
    stepTo(s.h, t + 3 + kFrame / 2);
    // Halfway, at 3 s, he is at his farthest point, 170 to the right of home. He then turns round,
    // which shows as a scale of -1.
    EXPECT_NEAR(boy->getPositionX(), home.x + 170, 0.01);
    stepTo(s.h, t + 3 + 2 * kFrame);
    EXPECT_FLOAT_EQ(boy->getScaleX(), -1);
    refuses(3.5);
    refuses(5.9);
    stepTo(s.h, t + 6 + kFrame / 2);
    EXPECT_FALSE(boy->isMoonwalking);
    EXPECT_EQ(boy->getPosition(), home);
    EXPECT_FLOAT_EQ(boy->getScaleX(), 1);
    EXPECT_FALSE(boy->moonwalkMovie->isVisible());
    EXPECT_TRUE(boy->movie->isVisible());
    s.h.clearRecords();
    s.h.tap(spot.x, spot.y);
    // He reacts again. Either reaction makes exactly one sound, so the count holds whichever
    // comes.
    EXPECT_EQ(s.h.sounds().size(), 1u);
}

TEST(HubsStreet, DeliveryTruckLeadsToGame3) {
    Street s;
    // The truck appeared at 15 s and needs 9 s to cross, so it is 3.5 s into its way.
    stepTo(s.h, s.t0 + 18.5);
    auto cars = findAll<building_car>(s.street);
    ASSERT_EQ(cars.size(), 1u);
    building_car* truck = cars[0];
    const Vec2 at = truck->getPosition();
    // Leaves room for the tap points below, so that a miss is not caused by the edge of the
    // screen.
    ASSERT_GT(at.x, 300);
    ASSERT_LT(at.x, W - 300);
    s.h.clearRecords();
    s.audio()->calls.clear();
    // drawn 440 x 280 (its 1100 x 700 box at scale 0.4): a tap just past the picture misses,
    // one near its corner stops it
    s.h.tap(at.x + 230, at.y);
    // Half the drawn height is 140, so 150 is just above the picture, as 230 was just beside its
    // half width of 220.
    s.h.tap(at.x, at.y + 150);
    EXPECT_FALSE(truck->isStopped);
    EXPECT_EQ(s.played("snd/sfx/car_stop.mp3"), 0);

    // The truck has moved on during the two misses, so its place is read again.
    const Vec2 now = truck->getPosition();
    // Inside the corner by 15 points across and 10 down: 205 of 220 and 130 of 140.
    s.h.tap(now.x + 205, now.y - 130);
    EXPECT_TRUE(truck->isStopped);
    ASSERT_EQ(s.played("snd/sfx/car_stop.mp3"), 1);
    const double tap = s.when("snd/sfx/car_stop.mp3")[0];
    const Vec2 stopped = truck->getPosition();
    s.h.step(1);
    EXPECT_EQ(truck->getPosition(), stopped);
    s.h.tap(stopped.x, stopped.y);  // a second tap does nothing
    EXPECT_EQ(s.played("snd/sfx/car_stop.mp3"), 1);
    // One frame before the 2 s are over nothing may have been handed over. The two frames that
    // follow include the moment it is due.
    stepTo(s.h, tap + 2 - kFrame);
    EXPECT_TRUE(s.loaders().empty());
    s.h.frames(2);
    ASSERT_EQ(s.loaders(), std::vector<std::string>{"LoadingScene<game3_intro>"});
    EXPECT_NEAR(s.h.timeOf("scene", "LoadingScene<game3_intro>"), tap + 2, kFrame / 2);
    // the street's music is left to game 3 to replace
    for (const auto& r : s.h.records()) {
        // Only what came before the first scene change counts: the street must not stop the music
        // on its way out.
        if (r.kind == "scene") break;
        EXPECT_FALSE(r.kind == "music" && r.text == "stop") << r.line();
    }
    EXPECT_TRUE(s.h.runUntilScene("game3_intro", 3));
    // The second tap on the stopped truck must not have set up a second handover.
    EXPECT_EQ(count(s.loaders(), "LoadingScene<game3_intro>"), 1);
}

TEST(HubsStreet, LeavingBeforeTheTruckStopsGame3) {
    Street s;
    stepTo(s.h, s.t0 + 18);
    auto cars = findAll<building_car>(s.street);
    ASSERT_EQ(cars.size(), 1u);
    s.tapAt(cars[0]);
    ASSERT_TRUE(cars[0]->isStopped);
    s.h.step(1);
    // From here only the exit is recorded, one second before the truck's handover would be due.
    s.h.clearRecords();
    s.h.back();
    // Runs well past that moment. The pending handover has to end with the street, or a second
    // loader would appear in the list.
    s.h.step(3);
    EXPECT_EQ(s.loaders(), std::vector<std::string>{"LoadingScene<index_page>"});
}

TEST(HubsStreet, FireTruckSirenInEachLanguage) {
    struct Case {
        const char* lang;
        int index;
    } cases[] = {{"en", 0}, {"ko", 1}, {"zh", 2}, {"fr", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Street s(screen(W, c.lang));
        // The first fire truck comes at 40 s and crosses in 6 s. The eight touches take 24 frames,
        // so it is on the street throughout.
        stepTo(s.h, s.t0 + 42);
        auto fires = findAll<building_firetruck>(s.street);
        ASSERT_EQ(fires.size(), 1u);
        building_firetruck* ft = fires[0];
        std::set<std::string> heard;
        unsigned last = 0;
        for (int i = 0; i < 8; ++i) {
            s.h.clearRecords();
            s.audio()->calls.clear();
            Vec2 p = ft->getPosition();
            engine::Touch touch(9, p);
            // Returning false leaves the touch free for others, yet the siren still sounds.
            EXPECT_FALSE(ft->onTouchBegan(&touch, nullptr));  // never claimed
            auto sounds = s.h.sounds();
            ASSERT_EQ(sounds.size(), 1u);
            int n = 0, l = -1;
            // The first number is the line picked, from 1 to 7, and the second is the language.
            ASSERT_EQ(sscanf(sounds[0].c_str(), "snd/building/run_%d_%d.mp3", &n, &l), 2) << sounds[0];
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 7);
            EXPECT_EQ(l, c.index);
            heard.insert(sounds[0]);
            // each siren cuts the one before short
            if (last) {
                // The calls are cleared before each touch, so only the siren just cut short is
                // listed.
                EXPECT_EQ(s.stopped(), std::vector<unsigned>{last});
            } else {
                EXPECT_TRUE(s.stopped().empty());
            }
            last = ft->lastVoiceId;
            s.h.frames(3);
        }
        // The line has to vary: eight touches that all gave the same file would fail.
        EXPECT_GT(heard.size(), 1u);
        // the truck drives on
        const float x = ft->getPositionX();
        s.h.frames(1);
        EXPECT_NE(ft->getPositionX(), x);
    }
}

TEST(HubsStreet, CartFollowsADragThatStartsOnIt) {
    Street s;
    building_cart* cart = s.street->cart;
    const Vec2 home = cart->getPosition();
    // a drag from beside it that crosses it leaves it alone
    s.h.drag(home.x + 150, home.y, home.x - 50, home.y + 300, 0.5);
    EXPECT_EQ(cart->getPosition(), home);
    EXPECT_EQ(s.played("snd/sfx/pop_small.mp3"), 0);

    // Touched off its centre on purpose, 60 to the right and 20 up, to see whether that distance
    // matters.
    s.h.touchDown(0, home.x + 60, home.y + 20);
    s.h.frames(1);
    EXPECT_EQ(s.played("snd/sfx/pop_small.mp3"), 1);
    EXPECT_EQ(cart->getPosition(), home);  // no jump before the first move
    s.h.touchMove(0, 500, 200);
    s.h.frames(1);
    // The cart's position becomes the finger's point itself. The distance from the first touch is
    // not kept, which would have given (440, 180).
    EXPECT_EQ(cart->getPosition(), Vec2(500, 200));
    s.h.touchMove(0, W + 40, -30);  // no bounds
    s.h.frames(1);
    EXPECT_EQ(cart->getPosition(), Vec2(W + 40, -30));
    s.h.touchUp(0, W + 40, -30);
    s.h.step(1);
    // Letting go leaves the cart where it is, even off the screen, and nothing brings it back.
    EXPECT_EQ(cart->getPosition(), Vec2(W + 40, -30));
}

TEST(HubsStreet, AlbumButtonQuietWhileAnAlbumIsOpen) {
    Street s;
    // Exactly the price of one page: after the unlock the money is 0 and the history is 1.
    setStored("money", 5);
    setStored("history", 0);
    s.h.clearRecords();
    history_main* book = openAlbum(s.h);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(popupOpen());
    EXPECT_EQ(s.played("snd/sfx/pop_small.mp3"), 1);
    // a second press: no click, no second album
    s.h.tap(150, H - 50);
    // Gives a second album time to appear if the press had been accepted.
    s.h.step(0.9);
    EXPECT_EQ(albums().size(), 1u);
    EXPECT_EQ(s.played("snd/sfx/pop_small.mp3"), 1);
    // so a tap on the lock pays once
    ASSERT_NE(book->lock, nullptr);
    tapNode(s.h, book->lock);
    s.h.step(1.1);
    EXPECT_EQ(stored("money"), 0);
    EXPECT_EQ(stored("history"), 1);
    book->callbackClose(nullptr);
    // Two frames after closing the album is gone and the popup flag is clear, which the button
    // needs in order to answer again.
    s.h.frames(2);
    EXPECT_FALSE(popupOpen());
    EXPECT_TRUE(albums().empty());
    // the button answers again once the album is gone
    ASSERT_NE(openAlbum(s.h), nullptr);
    EXPECT_EQ(albums().size(), 1u);

    // the back key leaves with the album open, and the album clears the flag as it goes
    s.h.clearRecords();
    s.h.back();
    EXPECT_TRUE(s.h.runUntilScene("index_page", 3));
    // The flag is read after the street is gone. If it were left set, the menu would start out
    // believing that a popup is open.
    EXPECT_FALSE(popupOpen());
    EXPECT_EQ(s.loaders(), std::vector<std::string>{"LoadingScene<index_page>"});
}
