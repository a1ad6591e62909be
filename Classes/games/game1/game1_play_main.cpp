/*
 * Builds the shop with its basket and pager, then handles one food drag at a time. startDrag()
 * claims the finger, onTouchesBegan() makes the picture, onTouchesMoved() carries it, and drop()
 * either leaves it in the basket or sends it gliding back to removeItem(). startDrag() has to run
 * before onTouchesBegan() sees the same touch, or no picture is made. The picked ids lie in
 * Management's pickedFood, with pickedCount telling how many slots are in use, so the two must be
 * reset together.
 */
#include "games/game1/game1_play_main.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/actions/Action.h"
#include "engine/lwf/LWF.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Layer.h"
#include "engine/texture/Texture2D.h"
#include "frame/PageScrollLayer.h"
#include "frame/Random.h"
#include "frame/Settings.h"
#include "games/game1/game1_play_pages.h"
#include "games/game1/game1_recipe.h"

using namespace engine;

namespace {
const char* const kBasket = "img/game_01/vorlin_game01_obj_basket.png";
const char* const kDrop = "snd/sfx/mole.mp3";
}  // namespace

void game1_play_main::afterMusic() {
    game1_recipe::play("snd/suchef/suchef_game1_remember_%d.mp3", game1_recipe::voiceLanguage());
    // Clears the shared list, so ids left from an earlier round do not count in this one.
    for (int& f : Management::sharedManagement()->pickedFood) f = 0;
    // Until this runs the capacity is 0, and drop() would refuse each food as if the basket were
    // full.
    basketCapacity = game1_recipe::ingredientCount(game1_recipe::currentLevel());
}

void game1_play_main::createBG() {
    const float w = size.width, h = size.height;
    isMove = false;
    Sprite* bg = Sprite::create("img/game_01/vorlin_game01_bg02.png");
    bg->setPosition(w / 2, h / 2);
    addChild(bg, 0);

    basketHitBox = Sprite::create(kBasket);
    // The drop zone sits 20 points higher than the visible basket, so a food let go slightly above
    // the picture still counts.
    basketHitBox->setPosition(350, 40);
    basketHitBox->setOpacity(0);
    addChild(basketHitBox, 15);
    Sprite* basket = Sprite::create(kBasket);
    basket->setPosition(350, 20);
    addChild(basket, 15);

    nextArrow = addImageButton(this, "img/btn/game03_obj_key2.png", Vec2(w - 38, h / 2), 10,
                               [this](Ref* s) { callbackNext(s); });
    nextArrow->setScale(1.1f);
    prevArrow =
        addImageButton(this, "img/btn/game03_obj_key1.png", Vec2(38, h / 2), 10, [this](Ref* s) { callbackPre(s); });
    prevArrow->setVisible(false);
    prevArrow->setScale(1.1f);

    createScroll();

    categoryTitle = Sprite::create(game1_recipe::chinesePictures() ? "img/game_01/vorlin_game01_categori_01_2.png"
                                                                  : "img/game_01/vorlin_game01_categori_01.png");
    categoryTitle->setPosition(320, 220);
    // Scale 0 keeps this first title unseen; resetNavi() replaces it with one that pops up.
    categoryTitle->setScale(0);
    addChild(categoryTitle, 12);

    suchefMovie = LWFNode::create("lwf/game_01_suchef/game_01_suchef.lwf");
    suchefMovie->setPosition(10, 260);
    suchefMovie->setScale(0.7f);
    addChild(suchefMovie, 11);
    if (LWF* lwf = suchefMovie->lwf) {
        lwf->playLabel("game01_suchef", "breath");
        // The handler starts "breath" again whenever it ends, which keeps him breathing for as
        // long as the scene stands.
        lwf->addEventHandler("breath_done", [lwf](lwf::Movie*, lwf::Button*) { lwf->playLabel("game01_suchef", "breath"); });
    }
}

void game1_play_main::createScroll() {
    const float w = size.width, h = size.height;
    currentPage = 1;
    scrollHolder = LayerColor::create(Color4B(0, 0, 0, 0), w, h);
    addChild(scrollHolder, 0);
    pages = {RefPtr<Layer>(game1_play_1::create()), RefPtr<Layer>(game1_play_2::create()),
             RefPtr<Layer>(game1_play_3::create()), RefPtr<Layer>(game1_play_4::create())};
    // The pager is given plain pointers, while the references in pages keep the four layers alive
    // until releaseRetained().
    std::vector<Layer*> list;
    for (const RefPtr<Layer>& p : pages) list.push_back(p.get());
    scroller = PageScrollLayer::create(list, 0);
    if (scroller) {
        scroller->setPageChanged([this](int page0) { resetNavi(page0); }, true);
        scroller->setContentSize(size);
        scroller->setPosition(0, 0);
        scrollHolder->addChild(scroller);
    }
    for (int i = 0; i < kPages; ++i) {
        pageDots[i] = Sprite::create(i == 0 ? "img/btn/parents_all_bt_01.png" : "img/btn/parents_all_bt_02.png");
        // The four marks lie 110 apart around the middle, at w/2 - 165, - 55, + 55 and + 165.
        pageDots[i]->setPosition(w / 2 - 165 + 110 * i, 18);
        pageDots[i]->setAnchorPoint(Vec2(0.5f, 0.5f));
        pageDots[i]->setVisible(false);
        addChild(pageDots[i], 100 + i, 100 + i);
    }
}

bool game1_play_main::setup() {
    const float w = size.width, h = size.height;
    addMenuButton(this, "img/btn/vorlin_ui_refresh.png", Vec2(w - 150, h - 50), 10, &game1_play_main::callbackRe);
    addMenuButton(this, "img/btn/vorlin_ui_go.png", Vec2(w - 50, h - 50), 10, &game1_play_main::callbackGo);
    return true;
}

// Runs at the exit step and again from the destructor, so it must stand a second call; clearing an
// empty vector does nothing. The food pictures are only forgotten here, since the scene graph
// holds them.
void game1_play_main::releaseRetained() {
    basketFoods.clear();
    pages.clear();
}

void game1_play_main::resetNavi(int page0) {
    if (categoryTitle) {
        categoryTitle->stopAllActions();
        categoryTitle->removeFromParentAndCleanup(true);
        categoryTitle = nullptr;
    }
    char path[64];
    std::snprintf(path, sizeof path,
                  game1_recipe::chinesePictures() ? "img/game_01/vorlin_game01_categori_0%d_2.png"
                                                  : "img/game_01/vorlin_game01_categori_0%d.png",
                  page0 + 1);
    categoryTitle = Sprite::create(path);
    if (categoryTitle) {
        categoryTitle->setPosition(320, 220);
        categoryTitle->setScale(0.6f);
        addChild(categoryTitle, 12);
        // The title is on show for 1.2 s and then stays in the scene at scale 0. It does not
        // remove itself, so categoryTitle is still valid when the next page change takes it out.
        categoryTitle->runAction(Sequence::create(ScaleTo::create(0.25f, 1.05f), ScaleTo::create(0.15f, 0.95f),
                                                  ScaleTo::create(0.15f, 1.0f), DelayTime::create(0.55f),
                                                  ScaleTo::create(0.1f, 0.0f)));
    }
    for (int i = 0; i < kPages; ++i) {
        Sprite* mark = pageDots[i];
        // The callback is registered before the loop that creates the marks, so a call that early
        // finds null entries and skips them.
        if (!mark) continue;
        Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(
            i == page0 ? "img/btn/parents_all_bt_01.png" : "img/btn/parents_all_bt_02.png");
        mark->setTexture(tex);
        Size whole = tex ? tex->getContentSize() : Size();
        // A sprite draws only its texture rect, so the rect is set to the whole of the new
        // picture; without a texture it becomes empty.
        mark->setTextureRect(Rect(0, 0, whole.width, whole.height));
    }
    currentPage = page0 + 1;
}

void game1_play_main::callbackNext(Ref*) { turnPage(true); }

void game1_play_main::callbackPre(Ref*) { turnPage(false); }

void game1_play_main::turnPage(bool next) {
    // Taps within 0.5 s of an accepted one are dropped, so the pager is not told to move again in
    // the middle of a turn.
    if (isMove) return;
    isMove = true;
    after(0.5f, &game1_play_main::ResetisMove);
    playClick();
    if (scroller) {
        if (next) scroller->moveToNextPage();
        else scroller->moveToPreviousPage();
    }
    // These tests read currentPage after the move, and resetNavi() is what updates it, so the
    // page-changed callback has to come before this point. Going from page 3 to 4 then hides the
    // right arrow and shows the left one.
    if (next) {
        prevArrow->setVisible(true);
        if (currentPage == kPages) nextArrow->setVisible(false);
    } else {
        nextArrow->setVisible(true);
        if (currentPage == 1) prevArrow->setVisible(false);
    }
    auto* audio = SimpleAudioEngine::getInstance();
    // The previous category voice is cut even when the page reached has nothing new to say.
    audio->stopEffect(lastVoiceId);
    const int slot = currentPage - 1;
    // Each page is announced once per scene. Page 1 is not announced at the start, so its voice
    // comes on the first return to it.
    if (slot >= 0 && slot < kPages && !categoryVoicePlayed[slot]) {
        categoryVoicePlayed[slot] = true;
        lastVoiceId = game1_recipe::play("snd/suchef/suchef_game1_category_%d_%d.mp3", currentPage,
                                         game1_recipe::voiceLanguage());
    }
}

bool game1_play_main::startDrag(int foodId, int touchId) {
    // During a glide back dragTouchId is already -1 while isDragging is still true, so a new
    // finger with id 0 differs from it and is refused until removeItem() runs.
    if (isDragging && touchId != dragTouchId) return false;
    dragFoodId = foodId;
    isDragging = true;
    dragTouchId = touchId;
    return true;
}

Touch* game1_play_main::dragTouch(const std::vector<Touch*>& touches) const {
    if (dragTouchId < 0) return nullptr;
    for (Touch* t : touches)
        if (t->getID() == dragTouchId) return t;
    return nullptr;
}

void game1_play_main::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (!isDragging) {
        // No food box claimed this touch, so only its place is kept, in the layer's coordinates.
        if (!touches.empty()) touchStart = convertToNodeSpace(touches.front()->getLocation());
        return;
    }
    Touch* t = dragTouch(touches);
    // Other fingers touching down end here, and a drag that already has its picture does not get a
    // second one.
    if (!t || dragSprite) return;
    touchStart = convertToNodeSpace(t->getLocation());
    char picture[64];
    std::snprintf(picture, sizeof picture, "img/game_01/vorlin_game01_food_%02d.png", dragFoodId);
    dragSprite = Sprite::create(picture);
    dragSprite->setPosition(touchStart);
    addChild(dragSprite, 10);
}

void game1_play_main::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (dragFoodId == 0 || !isDragging || !dragSprite) return;
    if (Touch* t = dragTouch(touches)) dragSprite->setPosition(convertToNodeSpace(t->getLocation()));
}

void game1_play_main::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!isDragging) return;
    Touch* t = dragTouch(touches);
    if (!t) return;
    // Letting go of the finger at once makes later touch events find no drag, while isDragging
    // keeps new drags out during the glide.
    dragTouchId = -1;
    // The finger was lifted before a picture was made: there is nothing to drop or glide, so the
    // drag state is simply reset.
    if (!dragSprite) {
        removeItem();
        return;
    }
    drop(convertToNodeSpace(t->getLocation()));
}

// A cancelled touch never records its food, even when the finger is over the basket.
void game1_play_main::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
    if (!isDragging || !dragTouch(touches)) return;
    dragTouchId = -1;
    if (dragSprite) glideBack();
    else removeItem();
}

bool game1_play_main::isRecorded(int foodId) const {
    const int* picked = Management::sharedManagement()->pickedFood;
    // Only the slots in use are searched, so the zeros behind them cannot match.
    for (int i = 0; i < pickedCount; ++i)
        if (picked[i] == foodId) return true;
    return false;
}

void game1_play_main::drop(const Vec2& at) {
    const bool onBasket = basketHitBox->getBoundingBox().containsPoint(at);
    const bool full = pickedCount >= basketCapacity;
    const bool recorded = isRecorded(dragFoodId);
    // A food already recorded is accepted even when the basket is full, but only as another
    // picture. With capacity 3 and ids 4, 9 and 12 recorded, a second 9 stays in the basket and
    // pickedCount remains 3, while a 7 glides back.
    if (onBasket && (recorded || !full)) {
        if (!recorded) record(dragFoodId);
        leaveInBasket();
        return;
    }
    glideBack();
    // Over the basket, the only way to be refused is a new food with no room left, so the "full"
    // voice fits without another test.
    if (onBasket)
        game1_recipe::play("snd/suchef/suchef_game1_full_%d.mp3", game1_recipe::voiceLanguage());
}

void game1_play_main::record(int foodId) {
    int* picked = Management::sharedManagement()->pickedFood;
    // pickedCount is the next free slot. drop() has checked for room and for a duplicate before
    // calling, and a new caller must do the same.
    picked[pickedCount++] = foodId;
    for (int i = 0; i < pickedCount; ++i) log("get [%d][%d]", i, picked[i]);
    SimpleAudioEngine::getInstance()->playEffect(kDrop);
    // Speaks for about one new food in three.
    if (lrand48() % 3 == 1)
        game1_recipe::play("snd/suchef/suchef_game1_get_%d_%d.mp3", 0, game1_recipe::voiceLanguage());
}

void game1_play_main::leaveInBasket() {
    // A new picture takes the place of the dragged one, so texture and position have to be read
    // before that one is removed.
    Sprite* food = Sprite::createWithTexture(dragSprite->getTexture());
    food->setPosition(dragSprite->getPosition());
    // z 5 lies under the basket's 15, so the basket covers the food where they overlap.
    addChild(food, 5);
    basketFoods.push_back(food);
    SimpleAudioEngine::getInstance()->playEffect(kDrop);
    dragSprite->removeFromParentAndCleanup(true);
    dragSprite = nullptr;
    isDragging = false;
}

void game1_play_main::glideBack() {
    const float d = pickedCount >= basketCapacity ? 0.15f : 0.1f;
    // removeItem() only clears the drag state; RemoveSelf takes the picture away. Since the state
    // is cleared after the move, no new drag can begin while the food is still gliding.
    dragSprite->runAction(Sequence::create(MoveTo::create(d, touchStart),
                                           CallFunc::create(this, &game1_play_main::removeItem),
                                           RemoveSelf::create()));
}

void game1_play_main::removeItem() {
    dragSprite = nullptr;
    isDragging = false;
    dragTouchId = -1;
}

void game1_play_main::callbackRe(Ref*) {
    log("[%d]", int(basketFoods.size()));
    // An empty basket gives neither sound nor voice.
    if (basketFoods.empty()) return;
    SimpleAudioEngine::getInstance()->playEffect("snd/instru/d1.mp3");
    game1_recipe::play("snd/suchef/suchef_game1_re_%d.mp3", game1_recipe::voiceLanguage());
    for (int& f : Management::sharedManagement()->pickedFood) f = 0;
    for (Sprite* food : basketFoods) {
        std::mt19937 twister = makeTwister();
        const int dx = std::uniform_int_distribution<int>(-400, 400)(twister);
        const int dy = std::uniform_int_distribution<int>(250, 350)(twister);
        const int angle = std::uniform_int_distribution<int>(-200, 200)(twister);
        // The spawn lasts as long as its longest part, so a food is removed after the 0.7 s fade,
        // not after the 0.4 s flight. It flies 250 to 350 points up and up to 400 to either side.
        food->runAction(Sequence::create(Spawn::create(MoveBy::create(0.4f, Vec2(float(dx), float(dy))),
                                                       FadeOut::create(0.7f), RotateBy::create(0.4f, float(angle))),
                                         RemoveSelf::create()));
    }
    pickedCount = 0;
    // The pictures are still flying but will remove themselves, so the list must forget them now;
    // a second refresh then cannot reach a removed food.
    basketFoods.clear();
}

// The picked ids stay in Management when this scene is left. An empty basket may go too, with
// pickedFood all zero.
void game1_play_main::callbackGo(Ref*) {
    playClick();
    game1_recipe::play("snd/suchef/suchef_game1_go_%d.mp3", game1_recipe::voiceLanguage());
    goTo("game1_result");
}
