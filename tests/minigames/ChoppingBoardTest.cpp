/*
 * Plays minigame 2 by tapping: a shelf button puts a food on the board, taps cut it into slices,
 * and the slices travel to the plate while the shelf stays locked. The tests watch isFood for the
 * lock, currentFood for the choice and the board's children for pieces, cloves and slices. The
 * tapping helpers run 0.1 s after each tap, and the timing checks have to count that in. Children
 * are looked up again after a tap, since a tap can remove them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/texture/Texture2D.h"
#include "frame/LoadingScene.h"
#include "frame/Settings.h"
#include "MinigameStage.h"
#include "harness/GameHarness.h"
#include "minigames/minigame2/minigame_2_actors.h"
#include "minigames/minigame2/minigame_2_main.h"

using engine::Node;
using engine::Vec2;

namespace {

const float W = 1024, H = 768;

minigame_2_main* board() { return minigame_2_main::sharedminigame_2_main(); }

void enter(GameHarness& h) {
    ASSERT_GE(minigamestage::enter<minigame_2_main>(h), 0);
    h.step(0.5);
}

template <class T>
std::vector<T*> all() {
    // board() is not tested for null here, so this may only be used while the scene is live.
    return minigamestage::childrenOf<T>(board());
}

bool isSlice(Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    // Actors, textureless sprites and anything off z 0 are ruled out first; the texture must be
    // known to exist before its path is read.
    if (!s || dynamic_cast<ActorSprite*>(n) || !s->getTexture() || n->getLocalZOrder() != 0) return false;
    const std::string& p = s->getTexture()->getPath();
    // The suffix has six characters. The size test comes first, because a shorter path would make
    // the subtraction wrap around.
    return p.size() > 6 && p.compare(p.size() - 6, 6, "_2.png") == 0 && p.find("vorlin_mini02_obj0") != std::string::npos;
}

// Keeps the order of the children, so slices of a later food follow the older ones and can be
// picked out by index.
std::vector<Node*> slicesOnLayer() {
    std::vector<Node*> out;
    for (Node* c : board()->getChildren())
        if (isSlice(c)) out.push_back(c);
    return out;
}

// The first shelf button of the food.
minigame_2_btn* button(int food) {
    for (minigame_2_btn* b : all<minigame_2_btn>())
        if (b->foodType == food) return b;
    return nullptr;
}

void tapButton(GameHarness& h, int food) {
    minigame_2_btn* b = button(food);
    ASSERT_NE(b, nullptr);
    h.tap(b->getPositionX(), b->getPositionY());
    h.step(0.1);
}

// One tap on what is left of the food on the board (near its left edge); false without one.
bool tapPiece(GameHarness& h) {
    // A cut shortens the piece from the right, so a point 5 in from the left stays on it as long
    // as possible.
    std::vector<minigame_2_obj*> pieces = all<minigame_2_obj>();
    if (pieces.empty()) return false;
    h.tap(pieces[0]->getPositionX() + 5, pieces[0]->getPositionY());
    h.step(0.1);
    return true;
}

// Taps the cloves until none is left, or the piece on the board `taps` times.
void chop(GameHarness& h, int taps) {
    // The list is fetched anew each round because a tapped clove disappears. The guard of 8 taps
    // ends the loop if a clove does not react.
    for (int guard = 0; guard < 8 && !all<minigame_2_garlic>().empty(); ++guard) {
        Vec2 p = all<minigame_2_garlic>()[0]->getPosition();
        h.tap(p.x, p.y);
        h.step(0.1);
    }
    for (int i = 0; i < taps; ++i) ASSERT_TRUE(tapPiece(h));
}

}  // namespace

// Offsets are from the centre of the stage: food 1 stands at (512 - 360, 384 + 250) = (152, 634).
// Foods 7 and 8 have two buttons each. Nine buttons with one match for each of nine places leave
// no room for a stray one.
TEST(ChoppingBoard, NineShelfButtonsStandAtTheirPlaces) {
    GameHarness h;
    enter(h);
    struct Want {
        int food;
        float dx, dy;
        int z;
    } want[] = {{1, -360, 250, 2}, {4, 40, -280, 2}, {5, 310, -300, 2}, {3, -230, -300, 2}, {2, -430, -90, 2},
                {7, -50, 260, 1},  {7, 110, 260, 1}, {8, 360, 10, 2},   {8, 440, -80, 2}};
    std::vector<minigame_2_btn*> buttons = all<minigame_2_btn>();
    ASSERT_EQ(buttons.size(), 9u);
    for (const Want& w : want) {
        SCOPED_TRACE(std::to_string(w.food) + " at " + std::to_string(w.dx));
        int found = 0;
        for (minigame_2_btn* b : buttons)
            if (b->getPosition() == Vec2(W / 2 + w.dx, H / 2 + w.dy) && b->foodType == w.food && b->getLocalZOrder() == w.z)
                ++found;
        EXPECT_EQ(found, 1);
    }
    EXPECT_FALSE(board()->isFood);
    EXPECT_EQ(board()->currentFood, 0);
}

// Slices stay on the plate from food to food, so the total runs 4, 9, 14, 17, 33, 37, 39 and each
// case looks only at those past the earlier total. For foods 2 and 3 the sixth tap finishes the
// food without adding a slice. Food 7 needs no piece taps, as its cloves are the slices.
TEST(ChoppingBoard, EachFoodGivesItsSlicesAndTheyLandOnThePlate) {
    struct Case {
        int food;
        int taps;  // on the board piece
        size_t slices;
        float freeAfter;  // seconds from the last tap until the shelf is free
    } cases[] = {{1, 4, 4, 0.65f},  {2, 6, 5, 0.5f}, {3, 6, 5, 0.5f}, {4, 3, 3, 0.65f},
                 {5, 16, 16, 1.65f}, {7, 0, 4, 0.65f}, {8, 2, 2, 0.65f}};
    for (long seed : {1L, 77L}) {
        GameHarness::Options o;
        o.seed = seed;
        GameHarness h(o);
        enter(h);
        size_t before = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE("food " + std::to_string(c.food) + " seed " + std::to_string(seed));
            tapButton(h, c.food);
            EXPECT_TRUE(board()->isFood);
            EXPECT_EQ(board()->currentFood, c.food);
            h.step(0.5);
            chop(h, c.taps);
            if (c.food != 2 && c.food != 3) {
                EXPECT_TRUE(all<minigame_2_obj>().empty());  // the finishing tap takes the piece at once
            }
            // The last tap has already used 0.1 s, so this lands 0.05 s after the shelf should be
            // free: for 0.65 it steps 0.6, which makes 0.7 in all.
            h.step(c.freeAfter - 0.1f + 0.05f);
            EXPECT_FALSE(board()->isFood);
            h.step(0.5);
            std::vector<Node*> slices = slicesOnLayer();
            ASSERT_EQ(slices.size() - before, c.slices);
            for (size_t i = before; i < slices.size(); ++i) {
                Vec2 p = slices[i]->getPosition();
                // The plate area is x 882 to 1002 and y 564 to 714.
                EXPECT_GE(p.x, W / 2 + 370);
                EXPECT_LE(p.x, W / 2 + 490);
                EXPECT_GE(p.y, H / 2 + 180);
                EXPECT_LE(p.y, H / 2 + 330);
                EXPECT_EQ(p.x, float(int(p.x)));  // whole points from the twister
            }
            before = slices.size();
            EXPECT_TRUE(board()->slices.empty());
            EXPECT_TRUE(all<minigame_2_obj>().empty());  // what was left of 2 or 3 has slid away
            EXPECT_TRUE(all<minigame_2_garlic>().empty());
            h.step(1);
        }
    }
}

// The lock outlasts the piece: after the third tap the board is empty, yet a button does nothing
// until the slices have arrived.
TEST(ChoppingBoard, TheShelfStaysLockedWhileAFoodIsOnTheBoardOrItsSlicesTravel) {
    GameHarness h;
    enter(h);
    tapButton(h, 4);
    ASSERT_EQ(all<minigame_2_obj>().size(), 1u);
    tapButton(h, 1);  // locked: nothing new
    EXPECT_EQ(all<minigame_2_obj>().size(), 1u);
    EXPECT_EQ(board()->currentFood, 4);
    EXPECT_TRUE(tapPiece(h));
    EXPECT_TRUE(tapPiece(h));
    EXPECT_TRUE(tapPiece(h));  // the finishing tap: piece gone, slices on their way
    EXPECT_TRUE(all<minigame_2_obj>().empty());
    tapButton(h, 1);
    EXPECT_TRUE(all<minigame_2_obj>().empty());
    // With the 0.1 s of the last tap and the 0.1 s of the refused button this makes 0.8 s, past
    // the 0.65 s the shelf needs.
    h.step(0.6);
    EXPECT_FALSE(board()->isFood);
    tapButton(h, 1);
    EXPECT_EQ(all<minigame_2_obj>().size(), 1u);
    EXPECT_EQ(board()->currentFood, 1);
}

TEST(ChoppingBoard, TapsAfterTheLastCutAreIgnoredSoTwoFoodsNeverLandAtOnce) {
    GameHarness h;
    enter(h);
    tapButton(h, 2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tapPiece(h));
    h.clearRecords();
    ASSERT_TRUE(tapPiece(h));  // finishing: the rest of the food slides away after 0.6 s
    ASSERT_TRUE(tapPiece(h));  // within the 0.85 s it stays: nothing
    ASSERT_TRUE(tapPiece(h));
    EXPECT_EQ(slicesOnLayer().size(), 5u);
    // Three taps at 0.1 s each have passed since the finishing one began, hence 0.3 + 0.25.
    h.step(0.25);  // 0.55 s after the finishing tap: free again
    ASSERT_FALSE(board()->isFood);
    tapButton(h, 8);
    ASSERT_TRUE(board()->isFood);
    h.step(1.5);  // long after any repeated finishing step would have freed the shelf
    EXPECT_TRUE(board()->isFood);
    // A refused button leaves currentFood at 8, which shows that the lock is still in force.
    tapButton(h, 5);
    EXPECT_EQ(board()->currentFood, 8);
    EXPECT_EQ(all<minigame_2_obj>().size(), 1u);
}

// A cut of this food takes 60 points: 70 leaves 10, and the next cut would give -50 but stops at
// 0. The cut still counts, so cutCount reaches 2.
TEST(ChoppingBoard, AnOverWideCutStopsAtTheLeftEdgeOfThePicture) {
    GameHarness h;
    enter(h);
    tapButton(h, 3);
    minigame_2_obj* piece = all<minigame_2_obj>()[0];
    float full = piece->getContentSize().height;
    piece->setTextureRect(engine::Rect(0, 0, 70, full));  // a picture narrower than its cuts
    ASSERT_TRUE(tapPiece(h));
    EXPECT_EQ(piece->getTextureRect(), engine::Rect(0, 0, 10, full));
    h.tap(piece->getPositionX() + 2, piece->getPositionY());
    h.step(0.1);
    EXPECT_EQ(piece->cutCount, 2);
    EXPECT_EQ(piece->getTextureRect(), engine::Rect(0, 0, 0, full));
    EXPECT_EQ(piece->getContentSize().width, 0);
}

TEST(ChoppingBoard, GarlicComesAsFourClovesThatEachTurnIntoASlice) {
    GameHarness h;
    enter(h);
    tapButton(h, 7);
    std::vector<minigame_2_garlic*> cloves = all<minigame_2_garlic>();
    ASSERT_EQ(cloves.size(), 4u);
    const Vec2 at[] = {{W / 2 - 100, H / 2 + 40}, {W / 2 + 100, H / 2 - 60}, {W / 2 + 80, H / 2 + 60}, {W / 2 - 70, H / 2 - 90}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cloves[size_t(i)]->getPosition(), at[i]);
    h.step(1);
    h.clearRecords();
    // Copied before the tap, because the clove may be gone afterwards while its slice must appear
    // at the same spot.
    Vec2 first = cloves[0]->getPosition();
    h.tap(first.x, first.y);
    h.step(0.1);
    EXPECT_TRUE(h.soundPlayed("snd/sfx/hit1.mp3"));
    EXPECT_TRUE(h.soundPlayed("snd/suchef/chop_2_0.mp3"));
    // Compared with the cloves actually gone rather than with 1, so it also holds if one tap takes
    // several.
    EXPECT_EQ(board()->garlicCount, int(4 - all<minigame_2_garlic>().size()));
    ASSERT_FALSE(slicesOnLayer().empty());
    EXPECT_EQ(slicesOnLayer()[0]->getPosition(), first);
}

// Whole sound lists are compared, so order matters: food 1 speaks before the chop sound, food 8
// after it. Language 1 has names of its own and no voice on the first cut.
TEST(ChoppingBoard, TheFoodIsNamedAndChoppedWithTheVoicesOfTheLanguage) {
    struct Case {
        int language;
        int food;
        std::vector<std::string> onChoosing;  // after the mole
        std::vector<std::string> onFirstCut;
    } cases[] = {
        {0, 1, {"snd/suchef/minigame_food_1_0.mp3"}, {"snd/suchef/chop.mp3", "snd/sfx/chop.mp3"}},
        {1, 1, {"snd/suchef/chop_obj_1_1.mp3"}, {"snd/sfx/chop.mp3"}},
        {2, 8, {"snd/suchef/minigame_food_8_0.mp3"}, {"snd/sfx/chop.mp3", "snd/suchef/chop.mp3"}},
        {1, 8, {"snd/suchef/chop_obj_8_1.mp3"}, {"snd/sfx/chop.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language) + " food " + std::to_string(c.food));
        GameHarness h;
        // Set before the scene is entered, so the language is in force from its first frame.
        Settings::setInt(Settings::language, c.language);
        enter(h);
        h.clearRecords();
        tapButton(h, c.food);
        std::vector<std::string> expected = {"snd/sfx/mole.mp3"};
        expected.insert(expected.end(), c.onChoosing.begin(), c.onChoosing.end());
        EXPECT_EQ(h.sounds(), expected);
        h.step(0.5);
        h.clearRecords();
        ASSERT_TRUE(tapPiece(h));
        EXPECT_EQ(h.sounds(), c.onFirstCut);
    }

    // food 5: the voices at the 3rd, 6th and 9th cut and on the finishing tap
    GameHarness h;
    enter(h);
    tapButton(h, 5);
    h.step(0.5);
    h.clearRecords();
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(tapPiece(h));
    std::vector<std::string> voices;
    // The prefix with its underscore keeps the numbered voices and drops the plain chop sounds.
    for (const auto& s : h.sounds())
        if (s.rfind("snd/suchef/chop_", 0) == 0) voices.push_back(s);
    EXPECT_EQ(voices, (std::vector<std::string>{"snd/suchef/chop_4_0.mp3", "snd/suchef/chop_4_0.mp3",
                                                "snd/suchef/chop_5_0.mp3", "snd/suchef/chop_6_1.mp3"}));
}

TEST(ChoppingBoard, LeavingRightAfterTheLastCutPlaysNoPlateStepLater) {
    GameHarness h;
    enter(h);
    tapButton(h, 8);
    ASSERT_TRUE(tapPiece(h));
    ASSERT_TRUE(tapPiece(h));  // finishing: the plate is due in 0.15 s, the shelf in 0.65 s
    h.clearRecords();
    // 0.1 s after the finishing tap the plate step is still 0.05 s away and the shelf step 0.55 s,
    // so both are pending when the scene is left.
    h.back();
    ASSERT_TRUE(h.runUntilScene("kitchen_main", 3));
    // Well past both delays, so a step that outlived the scene would have added a second pop by
    // now.
    h.step(2);
    int pops = 0;
    for (const auto& s : h.sounds()) pops += s == "snd/sfx/pop_small.mp3";
    EXPECT_EQ(pops, 1);  // the back key's click only
    EXPECT_EQ(board(), nullptr);
}
