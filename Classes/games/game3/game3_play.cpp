/*
 * Holds the shelf layout and fills each page from it: createBG takes the row chosen by T::kPage,
 * makes a box for each entry and gives it the food id that drops are matched against.
 */
#include "games/game3/game3_play.h"

#include <cstdio>

#include "frame/Settings.h"
#include "games/game3/game3_item.h"

using namespace engine;

// Each id occurs once, and the 24 ids are the same as in game3_main::kPool; a drawn food without a
// box could not be placed.
const game3_box_place kGame3Shelf[4][6] = {
    {{1, -330, 254, 1.0f, true},
     {4, 0, 254, 1.0f, true},
     {21, 330, 220, 1.0f, false},
     {20, -330, 0, 1.0f, false},
     {2, 0, 20, 1.0f, true},
     {5, 330, 10, 1.0f, true}},
    {{8, -330, 260, 1.0f, true},
     {22, 0, 250, 1.0f, false},
     {23, 330, 220, 1.0f, false},
     {7, -330, 10, 1.0f, true},
     {24, 0, -5, 1.0f, false},
     {25, 330, 0, 0.8f, false}},
    {{11, -360, 225, 1.0f, false},
     {13, -60, 240, 1.0f, false},
     {14, 300, 260, 1.0f, false},
     {12, -330, -30, 1.0f, false},
     {10, 0, 5, 1.0f, true},
     {15, 330, 10, 0.8f, false}},
    {{17, -330, 250, 1.0f, false},
     {18, 0, 260, 1.0f, false},
     {19, 330, 250, 1.0f, false},
     {27, -330, 25, 1.0f, false},
     {28, 0, 20, 1.0f, false},
     {29, 330, -5, 1.0f, false}},
};

template <class T>
void game3_shelf_page<T>::createBG() {
    const bool chinese = Settings::getInt(Settings::language) == 2;
    // kPage counts from 1, so game3_play_3 reads row 2.
    for (const game3_box_place& b : kGame3Shelf[T::kPage - 1]) {
        char path[64];
        // In Chinese food 4 gets vorlin_game01_box_04_2.png, while food 21, not localized, keeps
        // vorlin_game01_box_21.png.
        std::snprintf(path, sizeof path, "img/game_01/vorlin_game01_box_%02d%s.png", b.foodId,
                      b.localized && chinese ? "_2" : "");
        game3_item* box = game3_item::gameWithName(path);
        box->setPosition(this->size.width / 2 + b.dx, this->size.height / 2 + b.dy);
        box->setScale(b.scale);
        box->foodId = b.foodId;
        this->addChild(box, 1);
    }
}

// The template's createBG body is visible here alone, so each page class needs its instantiation
// here to link.
template class game3_shelf_page<game3_play_1>;
template class game3_shelf_page<game3_play_2>;
template class game3_shelf_page<game3_play_3>;
template class game3_shelf_page<game3_play_4>;
