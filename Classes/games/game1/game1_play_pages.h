#pragma once
#include "frame/ShelfPage.h"

// The four shelf pages of game 1's shopping scene, each a full-window layer of food boxes.
// T is the page class, Page its number 1..4.
template <class T, int Page>
class game1_shelf : public ShelfPage<T> {
public:
    // This page's boxes, as the shelf table places them.
    void createBG() override;

protected:
    game1_shelf() = default;
};

#define GAME1_SHELF_PAGE(cls, page)                                       \
    class cls : public game1_shelf<cls, page> {                           \
    public:                                                               \
        static constexpr const char* kName = #cls;                        \
        static cls* shared##cls() { return liveInstance(); }              \
                                                                          \
    private:                                                              \
        friend class ShelfPage<cls>;                                      \
        cls() = default;                                                  \
    }

GAME1_SHELF_PAGE(game1_play_1, 1);
GAME1_SHELF_PAGE(game1_play_2, 2);
GAME1_SHELF_PAGE(game1_play_3, 3);
GAME1_SHELF_PAGE(game1_play_4, 4);

#undef GAME1_SHELF_PAGE
