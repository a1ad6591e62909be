#include "games/game3/game3_main.h"

#include "engine/texture/Texture2D.h"
#include "frame/Management.h"

void game3_main::beforeMusic() { Management::sharedManagement()->sendAnalysisEvent(3); }

void game3_main::afterMusic() {
    for (int& food : Management::sharedManagement()->pickedFood) food = 0;
}

void game3_main::createBG() { addBackground("img/game_03/vorlin_game03_bg_01.png"); }

void game3_main::resetNavi(int page0) {
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* mark = pageDots[i];
        if (!mark) continue;
        engine::Texture2D* tex = engine::Director::getInstance()->getTextureCache()->addImage(
            i == page0 ? "img/btn/parents_all_bt_01.png" : "img/btn/parents_all_bt_02.png");
        mark->setTexture(tex);
        engine::Size whole = tex ? tex->getContentSize() : engine::Size();
        mark->setTextureRect(engine::Rect(0, 0, whole.width, whole.height));
    }
    currentPage = page0 + 1;
}
