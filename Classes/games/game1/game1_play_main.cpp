#include "games/game1/game1_play_main.h"

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/texture/Texture2D.h"
#include "frame/Settings.h"

void game1_play_main::createBG() { addBackground("img/game_01/vorlin_game01_bg02.png"); }

void game1_play_main::resetNavi(int page0) {
    using namespace engine;
    if (categoryTitle) {
        categoryTitle->stopAllActions();
        categoryTitle->removeFromParentAndCleanup(true);
        categoryTitle = nullptr;
    }
    char path[128];
    const char* pattern = Settings::getInt(Settings::language) == 2
                              ? "img/game_01/vorlin_game01_categori_0%d_2.png"
                              : "img/game_01/vorlin_game01_categori_0%d.png";
    std::snprintf(path, sizeof path, pattern, page0 + 1);
    categoryTitle = Sprite::create(path);
    if (categoryTitle) {
        categoryTitle->setPosition(320, 220);
        categoryTitle->setScale(0.6f);
        addChild(categoryTitle, 12);
        categoryTitle->runAction(Sequence::create(ScaleTo::create(0.25f, 1.05f), ScaleTo::create(0.15f, 0.95f),
                                                  ScaleTo::create(0.15f, 1.0f), DelayTime::create(0.55f),
                                                  ScaleTo::create(0.1f, 0.0f)));
    }
    for (int i = 0; i < 4; ++i) {
        Sprite* mark = pageDots[i];
        if (!mark) continue;
        Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(
            i == page0 ? "img/btn/parents_all_bt_01.png" : "img/btn/parents_all_bt_02.png");
        mark->setTexture(tex);
        Size whole = tex ? tex->getContentSize() : Size();
        mark->setTextureRect(Rect(0, 0, whole.width, whole.height));
    }
    currentPage = page0 + 1;
}
