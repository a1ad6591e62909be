/*
 * Plays the result scene as a chain of timed steps. createBG walks the sous-chef in, setSuchef
 * puts down the filled basket, and checkResult opens the check popup, which later calls back
 * setFood1 or setFail. Success runs through setFood2, setSuccess and sayGood, failure through
 * sayFail, and both end in goMove. The basket pointer is shared by the success steps and changes
 * from basket to dish in setFood2.
 */
#include "games/game1/game1_result.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/lwf/LWFNode.h"
#include "engine/particles/ParticleSystem.h"
#include "frame/popup_result.h"
#include "games/game1/game1_chef.h"
#include "games/game1/game1_popup.h"
#include "games/game1/game1_recipe.h"
#include "games/game1/game1_suchef.h"

using namespace engine;

namespace {

using Turn = std::pair<float, float>;  // seconds, angle

// Appends a rotation to each angle in its own time.
void addTurns(std::vector<FiniteTimeAction*>& list, std::initializer_list<Turn> turns) {
    // The angles are absolute, so a list ending in 0 leaves the node upright.
    for (const Turn& t : turns) list.push_back(RotateTo::create(t.first, t.second));
}

}  // namespace

void game1_result::createBG() {
    const float w = size.width, h = size.height;
    const game1_chef::Kitchen kitchen = game1_chef::addKitchen(this, size);
    potMovie = kitchen.potMovie;
    chef = kitchen.chef;

    angryChef = game1_chef::gameWithName("lwf/game_01_chef_2/game_01_chef_2.lwf", 350, 480);
    angryChef->setPosition(w / 2 + 145, h / 2 - 60);
    addChild(angryChef, 9);
    // Hidden until setFail swaps him with the calm chef.
    angryChef->setVisible(false);

    suchef = game1_suchef::gameWithName("lwf/game_01_suchef/game_01_suchef.lwf", 350, 450);
    suchef->setPosition(-200, h / 2 - 60);
    addChild(suchef, 9);
    suchef->playLabel(game1_suchef::kInstance, "breath");
    suchef->showWalking(true);
    // Mirrored for the walk in from beyond the left edge; setSuchef turns him back.
    suchef->setScale(-1, 1);
    suchef->runAction(MoveTo::create(2.0f, Vec2(w / 2 - 185, suchef->getPositionY())));
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/step.mp3");

    // Equal to the length of the walk above, so he stops just as the standing movie returns;
    // change both together.
    after(2.0f, &game1_result::setSuchef);
}

bool game1_result::setup() {
    // Kept because the popup advances the settings before setFood2 needs the dish's number.
    dishNumber = game1_recipe::currentDish();
    return true;
}

void game1_result::setSuchef() {
    suchef->setScale(1, 1);
    suchef->showWalking(false);

    basket = Sprite::create("img/game_01/vorlin_game01_obj_basket.png");
    basket->setPosition(size.width / 2 - 120, size.height / 2 - 220);
    addChild(basket, 10);
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3");

    const int* picked = Management::sharedManagement()->pickedFood;
    const int n = game1_recipe::ingredientCount(game1_recipe::currentLevel());
    for (int i = 0; i < n; ++i) {
        log("[%d]", picked[i]);
        // An empty slot is skipped but keeps its place: foods in slots 0 and 2 stand at x 80 and
        // 160.
        if (picked[i] <= 0) continue;
        char picture[64];
        std::snprintf(picture, sizeof picture, "img/game_01/vorlin_game01_food_%02d.png", picked[i]);
        Sprite* food = Sprite::create(picture);
        food->setPosition(80 + 40 * i, 150);
        // The negative z draws the food behind the basket's front, and as its child it moves and
        // vanishes with it.
        basket->addChild(food, -1);
    }
    basket->setScale(0.8f);
    basket->runAction(Sequence::create(ScaleTo::create(0.15f, 1.05f), ScaleTo::create(0.15f, 1.0f)));

    // Both delays count from now, so the popup opens 2.8 seconds after the voice starts.
    after(0.2f, &game1_result::sayCheck);
    after(3.0f, &game1_result::checkResult);
}

void game1_result::sayCheck() { game1_recipe::play("snd/chef/chef_check_%d.mp3", game1_recipe::voiceLanguage()); }

void game1_result::checkResult() {
    if (game1_popup* popup = game1_popup::create()) popup->show();
}

// Shakes the basket for 1.5 seconds (ten turns of 0.15), then setFood2 replaces it. The call
// returns at once, and the popup advances the recipe during the shake.
void game1_result::setFood1() {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/choose.mp3");
    std::vector<FiniteTimeAction*> steps;
    addTurns(steps, {{0.15f, -7}, {0.15f, 7}, {0.15f, -7}, {0.15f, 7}, {0.15f, -7}, {0.15f, 7}, {0.15f, -7},
                     {0.15f, 0}, {0.15f, -7}, {0.15f, 0}});
    steps.push_back(CallFunc::create(this, &game1_result::setFood2));
    basket->runAction(Sequence::create(steps));
}

void game1_result::setFood2() {
    game1_recipe::play("snd/chef/chef_%d_%d.mp3", 3, game1_recipe::voiceLanguage());
    // Copied first, since the basket is removed before the dish takes its place.
    const Vec2 at = basket->getPosition();
    // The burst is decoration: if it can't be created, the dish still appears.
    if (ParticleSystemQuad* burst = ParticleSystemQuad::create("particle/bomb.plist")) {
        burst->setAutoRemoveOnFinish(true);
        burst->setPosition(at);
        burst->setScale(1.0f);
        addChild(burst, 20);
    }
    // Takes the foods inside along with it; the member must be given the new sprite before
    // anything uses it again.
    basket->removeFromParentAndCleanup(true);
    char picture[64];
    // After dish 3 the settings already say 4, so currentDish would pick the wrong picture here.
    std::snprintf(picture, sizeof picture, "img/game_01/vorlin_game01_pp0%d.png", dishNumber);
    basket = Sprite::create(picture);
    basket->setPosition(at);
    addChild(basket, 10);
    const float t = 0.07f;
    std::vector<FiniteTimeAction*> steps = {DelayTime::create(0.1f)};
    // These turns shrink and quicken over 1.6 seconds; with the two delays setSuccess comes 2.7
    // seconds after the dish appears.
    addTurns(steps, {{0.15f, -9}, {0.14f, 8}, {0.13f, -7}, {0.12f, 6}, {0.1f, -5}, {0.1f, 4}, {0.08f, -3},
                     {0.08f, 3}, {t, -2}, {t, 0}, {t, -2}, {t, 0}, {t, -2}, {t, 0}, {t, -1}, {t, 0}, {t, -1}, {t, 0}});
    steps.push_back(DelayTime::create(1.0f));
    steps.push_back(CallFunc::create(this, &game1_result::setSuccess));
    basket->runAction(Sequence::create(steps));
}

void game1_result::setSuccess() {
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/success.mp3");
    game1_recipe::play("snd/suchef/suchef_good_%d_%d.mp3", int(lrand48() % 2), game1_recipe::voiceLanguage());
    suchef->playLabel(game1_suchef::kInstance, "happy");
    chef->playLabel(game1_chef::kInstance, "happy");
    // Naming the same label as its own successor keeps both figures cheering until the scene ends.
    suchef->onLabelDone("happy", game1_suchef::kInstance, "happy");
    chef->onLabelDone("happy", game1_chef::kInstance, "happy");
    after(2.0f, &game1_result::sayGood);
}

void game1_result::sayGood() {
    if (popup_result* reward = popup_result::create()) reward->show();
    // Outside the test, so the scene leaves after 6 seconds even without a reward popup.
    after(6.0f, &game1_result::goMove);
}

// Swaps the chefs and repeats the angry and sad movements. The settings stay as they are, so the
// same dish and level are asked again; goMove follows 7.5 seconds later.
void game1_result::setFail() {
    angryChef->setVisible(true);
    chef->setVisible(false);
    angryChef->playLabel(game1_chef::kInstance, "angry");
    suchef->playLabel(game1_suchef::kInstance, "sad");
    suchef->onLabelDone("sad", game1_suchef::kInstance, "sad");
    angryChef->onLabelDone("angry", game1_chef::kInstance, "angry");
    // Voice 2 is the closing verdict; the popup uses 0 and 1 for single misses.
    game1_recipe::play("snd/chef/chef_wrong_%d_%d.mp3", 2, game1_recipe::voiceLanguage());
    after(2.5f, &game1_result::sayFail);
}

void game1_result::sayFail() {
    game1_recipe::play("snd/suchef/suchef_fail_%d_%d.mp3", int(lrand48() % 2), game1_recipe::voiceLanguage());
    after(5.0f, &game1_result::goMove);
}

void game1_result::goMove() { goTo("kitchen_main"); }
