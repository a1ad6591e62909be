/*
 * Sets up the chef's movie as a small chain of labels and builds the kitchen around him. Each
 * label's end picks the next, so he keeps moving without a timer, and a scene changes his pose by
 * redirecting one link of the chain.
 */
#include "games/game1/game1_chef.h"

#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"

bool game1_chef::createWithName(const char* path, int w, int h) {
    initMovie(path, w, h);
    onLabelDone("breath", kInstance, "breath");
    onLabelDone("hand_breath", kInstance, "hand_breath");
    // Raising the hand leads into breathing with the hand up, which repeats itself until another
    // label is played.
    onLabelDone("hand_up", kInstance, "hand_breath");
    onLabelDone("hand_down", kInstance, "breath");
    return true;
}

game1_chef::Kitchen game1_chef::addKitchen(engine::Node* layer, const engine::Size& size) {
    const float w = size.width, h = size.height;
    engine::Sprite* front = engine::Sprite::create("img/game_01/vorlin_game01_bg01.png");
    front->setPosition(w / 2, h / 2);
    // The z order puts the chef (9) between the back picture (0) and the front one (10), so he
    // stands behind the counter side of the kitchen, with the pot (11) before it all.
    layer->addChild(front, 10);
    engine::Sprite* back = engine::Sprite::create("img/game_01/vorlin_game01_bg00.png");
    back->setPosition(w / 2, h / 2);
    layer->addChild(back, 0);

    Kitchen k;
    k.potMovie = engine::LWFNode::create("lwf/game_01_bg_pot/game_01_bg_pot.lwf");
    k.potMovie->setPosition(w / 2 + 288, h / 2 - 52);
    layer->addChild(k.potMovie, 11);

    k.chef = gameWithName("lwf/game_01_chef/game_01_chef.lwf", 350, 480);
    k.chef->setPosition(w / 2 + 145, h / 2 - 60);
    layer->addChild(k.chef, 9);
    k.chef->playLabel(kInstance, "breath");
    return k;
}
