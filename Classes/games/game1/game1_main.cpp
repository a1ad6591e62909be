/*
 * Runs the order scene as a chain of delayed steps, each scheduling what follows it through
 * after(). createBG() starts the chain with setGame(), showMenu() announces the dish, and
 * showMemuDetail() reschedules itself until ingredientIdx reaches maxMenu, when showBaloon() ends
 * the chain. From there only a tap goes on: callbackRe() re-enters the chain at the ingredients,
 * callbackGo() leads through runChar() to the next scene. beforeMusic() has to fill menuIdx and
 * maxMenu before the announcements read them.
 */
#include "games/game1/game1_main.h"

#include <cstdio>
#include <cstdlib>

#include "engine/lwf/LWFNode.h"
#include "frame/Analytics.h"
#include "games/game1/game1_chef.h"
#include "games/game1/game1_popup.h"
#include "games/game1/game1_recipe.h"
#include "games/game1/game1_suchef.h"

using namespace engine;

void game1_main::beforeMusic() {
    Management::sharedManagement()->sendAnalysisEvent(analytics::game<1>());
    menuIdx = game1_recipe::currentDish();
    maxMenu = game1_recipe::ingredientCount(game1_recipe::currentLevel());
    log("menuidx [%d] maxMenu[%d]", menuIdx, maxMenu);
    ingredientIdx = 0;
}

void game1_main::createBG() {
    const float W = size.width, H = size.height;
    // Counted from here, the chef greets at 2.5 s, the dish card comes at 5.5 s and the first
    // ingredient at 15 s.
    after(2.5f, &game1_main::setGame);

    const game1_chef::Kitchen kitchen = game1_chef::addKitchen(this, size);
    potMovie = kitchen.potMovie;
    chef = kitchen.chef;

    suchef = game1_suchef::gameWithName("lwf/game_01_suchef/game_01_suchef.lwf", 350, 450);
    suchef->setPosition(W / 2 - 185, H / 2 - 60);
    addChild(suchef, 9);
    suchef->playLabel(game1_suchef::kInstance, "breath");
}

bool game1_main::setup() {
    const float W = size.width, H = size.height;
    const bool zh = game1_recipe::chinesePictures();
    goItem = addImageButton(this, zh ? "img/game_01/vorlin_game01_go_2.png" : "img/game_01/vorlin_game01_go.png",
                            Vec2(W / 2 - 330, H / 2 + 230), 10, [this](Ref* s) { callbackGo(s); });
    againItem =
        addImageButton(this, zh ? "img/game_01/vorlin_game01_again_2.png" : "img/game_01/vorlin_game01_again.png",
                       Vec2(W / 2 + 20, H / 2 + 230), 10, [this](Ref* s) { callbackRe(s); });
    showBalloons(false);
    return true;
}

// Both balloons change together, so testing one of them tells the state of both.
void game1_main::showBalloons(bool shown) {
    againItem->setVisible(shown);
    goItem->setVisible(shown);
}

void game1_main::chefAfterBreath(const char* next) { chef->onLabelDone("breath", game1_chef::kInstance, next); }

Sprite* game1_main::addCard(const char* format, const char* chineseFormat, int n) {
    char picture[64];
    std::snprintf(picture, sizeof picture, game1_recipe::chinesePictures() ? chineseFormat : format, n);
    Sprite* card = Sprite::create(picture);
    card->setPosition(size.width / 2 + 300, size.height / 2 + 220);
    addChild(card, 12);
    Sprite* shadow = Sprite::create("img/game_01/vorlin_game01_obj_shadow.png");
    const Size& cs = card->getContentSize();
    shadow->setPosition(cs.width / 2, cs.height / 2);
    // As a child at z -1 the shadow is drawn behind the card, scales with it and goes when the
    // card is removed.
    card->addChild(shadow, -1);
    card->setScale(0.7f);
    return card;
}

void game1_main::setGame() {
    chefAfterBreath("hand_up");
    game1_recipe::play("snd/chef/chef_today_%d.mp3", game1_recipe::voiceLanguage());
    after(1.0f, &game1_main::playChooseSound);
    after(3.0f, &game1_main::showMenu);
}

void game1_main::playChooseSound() { SimpleAudioEngine::getInstance()->playEffect("snd/sfx/choose.mp3"); }

void game1_main::showMenu() {
    Sprite* card =
        addCard("img/game_01/vorlin_game01_menu_0%d.png", "img/game_01/vorlin_game01_menu_0%d_2.png", menuIdx);
    // The card lives 0.15 + 0.15 + 5 + 0.15 = 5.45 s, so it has left the shared card place before
    // the first ingredient card comes at 9.5 s.
    card->runAction(Sequence::create(ScaleTo::create(0.15f, 1.05f), ScaleTo::create(0.15f, 1.0f),
                                     DelayTime::create(5.0f), ScaleTo::create(0.15f, 0.0f), RemoveSelf::create()));
    game1_recipe::play("snd/chef/chef_menu_%d_%d.mp3", menuIdx, game1_recipe::voiceLanguage());
    after(2.0f, &game1_main::playChooseVoice1);
    after(6.2f, &game1_main::playChooseVoice2);
    after(9.5f, &game1_main::showMemuDetail);
    after(9.5f, &game1_main::setsuChef);
}

void game1_main::playChooseVoice1() {
    game1_recipe::play("snd/chef/chef_choose_1_%d.mp3", game1_recipe::voiceLanguage());
}

void game1_main::playChooseVoice2() {
    game1_recipe::play("snd/chef/chef_choose_2_%d.mp3", game1_recipe::voiceLanguage());
}

void game1_main::setsuChef() { suchef->onLabelDone("breath", game1_suchef::kInstance, "write"); }

void game1_main::showMemuDetail() {
    // maxMenu - 2 turns the ingredient count back into the level: 5 ingredients mean level 3.
    const int id = game1_recipe::ingredient(menuIdx, maxMenu - 2, ingredientIdx);
    game1_recipe::play("snd/chef/food_%d_%d.mp3", id, game1_recipe::voiceLanguage());
    Sprite* card = addCard("img/game_01/vorlin_game01_ingr_%02d.png", "img/game_01/vorlin_game01_ingr_%02d_2.png", id);
    ingredientCard = card;
    // The card is gone after 2.3 s, within the 3 s step, so two ingredient cards never overlap.
    // Lengthening one of these times means checking the step below as well.
    card->runAction(Sequence::create(ScaleTo::create(0.35f, 1.05f), ScaleTo::create(0.15f, 0.97f),
                                     ScaleTo::create(0.15f, 1.0f), DelayTime::create(1.5f), ScaleTo::create(0.15f, 0.0f),
                                     CallFunc::create([this, card] {
                                         // Runs before RemoveSelf, so the member never points to a
                                         // removed card; the comparison leaves a newer card's
                                         // pointer alone.
                                         if (ingredientCard == card) ingredientCard = nullptr;
                                     }),
                                     RemoveSelf::create()));
    ++ingredientIdx;
    // With maxMenu 3 the cards come at 0, 3 and 6 s and the balloons at 9 s.
    after(3.0f, ingredientIdx < maxMenu ? &game1_main::showMemuDetail : &game1_main::showBaloon);
}

void game1_main::showBaloon() {
    showBalloons(true);
    goItem->setScale(0);
    againItem->setScale(0);
    // Each call builds a new sequence, so the two balloons do not share one action.
    auto pop = [] {
        return Sequence::create(ScaleTo::create(0.45f, 1.05f), ScaleTo::create(0.15f, 0.95f),
                                ScaleTo::create(0.15f, 1.0f));
    };
    goItem->runAction(pop());
    againItem->runAction(Sequence::create(DelayTime::create(0.45f), pop()));
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/mole.mp3");
    chef->playLabel(game1_chef::kInstance, "breath");
    chefAfterBreath("breath");
}

void game1_main::callbackRe(Ref*) {
    // The first tap hides both balloons, so a quick second tap ends here and cannot start a second
    // chain of cards.
    if (!againItem->isVisible()) return;
    ingredientIdx = 0;
    playClick();
    showBalloons(false);
    chefAfterBreath("hand_up");
    // Re-enters after the dish: its card and the choosing voices are not repeated, only the
    // ingredients from index 0.
    showMemuDetail();
}

void game1_main::callbackGo(Ref*) {
    if (!againItem->isVisible()) return;
    playClick();
    showBalloons(false);
    playgoVoice();
    after(3.0f, &game1_main::runChar);
}

void game1_main::playgoVoice() {
    game1_recipe::play("snd/chef/chef_go_%d_%d.mp3", int(lrand48() % 3), game1_recipe::voiceLanguage());
}

void game1_main::runChar() {
    game1_recipe::play("snd/suchef/suchef_go_%d_%d.mp3", int(lrand48() % 3), game1_recipe::voiceLanguage());
    after(2.0f, &game1_main::movetoGame);
    suchef->showWalking(true);
    // The walk takes the same 2 s as the delay before movetoGame(), so the scene changes as he
    // gets to x -250, left of the screen.
    suchef->runAction(MoveTo::create(2.0f, Vec2(-250, suchef->getPositionY())));
    SimpleAudioEngine::getInstance()->playEffect("snd/sfx/step.mp3");
}

void game1_main::movetoGame() { goTo("game1_play_main"); }

void game1_main::showPopup() {
    if (game1_popup* popup = game1_popup::create()) popup->show();
}
