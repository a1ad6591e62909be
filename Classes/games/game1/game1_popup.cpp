/*
 * Runs the check as a chain of timed steps: show starts CheckIdx, which looks one ingredient up,
 * and CheckIdx_line shows the verdict and either returns to CheckIdx or goes on to showResult. The
 * steps share checkIndex, found for the current ingredient and passed for the whole check. The
 * dish and level are read from the settings again at each step, so they must not change before
 * showResult.
 */
#include "games/game1/game1_popup.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "frame/Management.h"
#include "games/game1/game1_recipe.h"
#include "games/game1/game1_result.h"

using namespace engine;

game1_popup* game1_popup::create() { return make<game1_popup>(); }

game1_popup::~game1_popup() { log("game1_popup::~game1_popup()"); }

// Waits delay seconds on the popup itself, then calls step once; every link of the chain goes
// through here.
void game1_popup::after(float delay, void (game1_popup::*step)()) {
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(this, step)));
}

void game1_popup::show() {
    // A second call would start a second chain on the same checkIndex.
    if (isShown() || isDismissed()) return;
    // Starts true and is cleared by the first miss; nothing sets it back during the check.
    passed = true;
    checkIndex = 0;
    windowSize = Director::getInstance()->getWinSize();
    const float W = windowSize.width, H = windowSize.height;
    addVeil(Color4B(0, 0, 0, 100));
    panel = Sprite::create("img/game_01/vorlin_game01_check_bg.png");
    // Starts above the window's top edge; dropIn brings it to the centre.
    panel->setPosition(W / 2, H + 400);
    addChild(panel, 0);
    char picture[64];
    std::snprintf(picture, sizeof picture,
                  game1_recipe::chinesePictures() ? "img/game_01/vorlin_game01_check%d_%d_2.png"
                                                  : "img/game_01/vorlin_game01_check%d_%d.png",
                  game1_recipe::currentDish(), game1_recipe::currentLevel());
    checkList = Sprite::create(picture);
    checkList->setAnchorPoint(Vec2(0, 1));
    checkList->setPosition(30, panel->getContentSize().height - 84);
    panel->addChild(checkList, 1);
    dropIn(panel, Vec2(W / 2, H / 2));
    PopupLayer::show();
    // The check starts only if the base class really put the popup up.
    if (isShown()) after(1.0f, &game1_popup::CheckIdx);
}

void game1_popup::CheckIdx() {
    found = false;
    const int id = game1_recipe::currentIngredient(checkIndex);
    game1_recipe::play("snd/chef/food_%d_%d.mp3", id, game1_recipe::voiceLanguage());
    const int* picked = Management::sharedManagement()->pickedFood;
    const int n = game1_recipe::ingredientCount(game1_recipe::currentLevel());
    // Basket order does not matter, only whether the id is among the first n entries: 3 at level
    // 1, 5 at level 3.
    for (int i = 0; i < n; ++i)
        if (picked[i] == id) found = true;
    after(2.0f, &game1_popup::CheckIdx_line);
}

float game1_popup::strikeScale(int id) {
    switch (id) {
    case 1: case 5: case 7: case 9: case 10: case 13: case 15: case 18: case 20: case 28: case 30:
        return 0.35f;
    case 4: case 19: case 22: case 25: case 26:
        return 0.8f;
    default:
        return 0.6f;
    }
}

void game1_popup::CheckIdx_line() {
    const int id = game1_recipe::currentIngredient(checkIndex);
    const int lang = game1_recipe::voiceLanguage();
    if (found) {
        log("CheckIdx [%d] ok", checkIndex);
        Sprite* line = Sprite::create("img/game_01/game_01_line_0.png");
        const Size& ps = panel->getContentSize();
        // Anchored at its left end and starting at x scale 0, the line grows rightwards across the
        // name.
        line->setAnchorPoint(Vec2(0, 0.5f));
        // List rows are 50 apart, so the third ingredient (checkIndex 2) is struck 250 below the
        // panel's top.
        line->setPosition(ps.width / 2 - 145, ps.height - 150 - 50 * checkIndex);
        line->setScale(0, 1);
        panel->addChild(line, 10);
        game1_recipe::play("snd/chef/chef_right_%d_%d.mp3", int(lrand48() % 2), lang);
        SimpleAudioEngine::getInstance()->playEffect("snd/sfx/right.mp3");
        log("r1 [%d]", id);
        line->runAction(ScaleTo::create(0.15f, strikeScale(id), 1));
    } else {
        passed = false;
        log("CheckIdx [%d] wrong", checkIndex);
        SimpleAudioEngine::getInstance()->playEffect("snd/sfx/boing_1.mp3");
        game1_recipe::play("snd/chef/chef_wrong_%d_%d.mp3", int(lrand48() % 2), lang);
    }
    // Raised before the test: at level 1 the third verdict makes it 3, which equals the count and
    // ends the check. A miss does not stop the check early.
    ++checkIndex;
    if (checkIndex < game1_recipe::ingredientCount(game1_recipe::currentLevel())) {
        after(2.0f, &game1_popup::CheckIdx);
    } else {
        log("Check End");
        after(2.5f, &game1_popup::showResult);
    }
}

void game1_popup::showResult() {
    game1_result* scene = game1_result::sharedgame1_result();
    if (passed) {
        if (scene) scene->setFood1();
        // Safe for the dish picture, because the scene keeps its own dishNumber. The settings move
        // on even when no result scene is live.
        game1_recipe::advance();
    } else if (scene) {
        scene->setFail();
    }
    dismiss();
}
