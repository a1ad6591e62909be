#pragma once
#include "frame/ShelfPage.h"

// Where one box of game 3's shelf stands on its page.
struct game3_box_place {
    int foodId;
    float dx, dy;    // from the page's centre
    float scale;
    bool localized;  // a "_2" picture when "language" is 2
};

// The shelf of game 3: four pages of six boxes, page by page in the order they are made.
// Their 24 foods are the pool the sorting scene draws from.
extern const game3_box_place kGame3Shelf[4][6];

// One page of game 3's shelf: the boxes of its row of kGame3Shelf. T is the page class
// (kName, kPage 1..4).
template <class T>
class game3_shelf_page : public ShelfPage<T> {
public:
    void createBG() override;
};

// The four pages of game 3's shelf.
class game3_play_1 : public game3_shelf_page<game3_play_1> {
public:
    static constexpr const char* kName = "game3_play_1";
    static constexpr int kPage = 1;
    static game3_play_1* sharedgame3_play_1() { return liveInstance(); }
};

class game3_play_2 : public game3_shelf_page<game3_play_2> {
public:
    static constexpr const char* kName = "game3_play_2";
    static constexpr int kPage = 2;
    static game3_play_2* sharedgame3_play_2() { return liveInstance(); }
};

class game3_play_3 : public game3_shelf_page<game3_play_3> {
public:
    static constexpr const char* kName = "game3_play_3";
    static constexpr int kPage = 3;
    static game3_play_3* sharedgame3_play_3() { return liveInstance(); }
};

class game3_play_4 : public game3_shelf_page<game3_play_4> {
public:
    static constexpr const char* kName = "game3_play_4";
    static constexpr int kPage = 4;
    static game3_play_4* sharedgame3_play_4() { return liveInstance(); }
};
