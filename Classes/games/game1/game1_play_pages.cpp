/*
 * Fills the shelf pages with food boxes from one table. A page's createBG passes its own number to
 * addBoxes, which scans the whole table and builds a box for every row of that page.
 */
#include "games/game1/game1_play_pages.h"

#include <cstdio>

#include "games/game1/game1_recipe.h"
#include "games/game1/game_1_item.h"

namespace {

struct Box {
    int page, id;
    // Offsets from the page centre, y upwards, so (-330, 254) is left of and above the middle.
    float dx, dy, scale;
};

// Ids 1..10 have a "_2" box picture; the others one picture for every language.
const Box kShelves[] = {
    {1, 1, -330, 254, 1},  {1, 4, 0, 254, 1},     {1, 21, 330, 220, 1}, {1, 20, -330, 0, 1},
    {1, 2, 0, 20, 1},      {1, 5, 330, 10, 1},    {1, 3, 110, -220, 1}, {1, 6, 380, -227, 1},
    {2, 8, -330, 260, 1},  {2, 22, 0, 250, 1},    {2, 23, 330, 220, 1}, {2, 7, -330, 10, 1},
    {2, 24, 0, -5, 1},     {2, 25, 330, 0, 0.8f}, {2, 9, 110, -220, 1}, {2, 26, 380, -227, 0.8f},
    {3, 11, -360, 225, 1}, {3, 13, -60, 240, 1},  {3, 14, 300, 260, 1}, {3, 12, -330, -30, 1},
    {3, 10, 0, 5, 1},      {3, 15, 330, 10, 0.8f}, {3, 16, 230, -215, 1}, {4, 17, -330, 250, 1},
    {4, 18, 0, 260, 1},    {4, 19, 330, 250, 1},  {4, 27, -330, 25, 1}, {4, 28, 0, 20, 1},
    {4, 29, 330, -5, 1},   {4, 30, 350, -260, 1},
};

void addBoxes(engine::Layer* page, int number, const engine::Size& size) {
    const bool zh = game1_recipe::chinesePictures();
    for (const Box& b : kShelves) {
        if (b.page != number) continue;
        char picture[64];
        // With Chinese pictures id 4 gives box_04_2 and id 21 still box_21, since only ids up to
        // 10 have the second form.
        std::snprintf(picture, sizeof picture,
                      zh && b.id <= 10 ? "img/game_01/vorlin_game01_box_%02d_2.png"
                                       : "img/game_01/vorlin_game01_box_%02d.png",
                      b.id);
        game_1_item* box = game_1_item::gameWithName(picture);
        // The box hands this id to startDrag, so it must match the picture.
        box->foodId = b.id;
        box->setPosition(size.width / 2 + b.dx, size.height / 2 + b.dy);
        box->setScale(b.scale);
        page->addChild(box, 1);
    }
}

}  // namespace

template <class T, int Page>
void game1_shelf<T, Page>::createBG() {
    addBoxes(this, Page, this->size);
}

// createBG is defined in this file only, so every page class needs its instantiation here or it
// will not link.
template class game1_shelf<game1_play_1, 1>;
template class game1_shelf<game1_play_2, 2>;
template class game1_shelf<game1_play_3, 3>;
template class game1_shelf<game1_play_4, 4>;
