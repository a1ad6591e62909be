#pragma once
#include "engine/base/log.h"
#include "engine/node/Layer.h"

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
class game3_shelf_page : public engine::Layer {
public:
    static T* create() {
        T* page = new T();
        if (page->init()) {
            page->autorelease();
            return page;
        }
        delete page;
        return nullptr;
    }

    bool init() override;
    void createBG();
    void onEnter() override { engine::Layer::onEnter(); }
    // Clears the shared pointer and removes the boxes; the base exit is not called.
    void onExit() override;

    engine::Size visibleSize;

protected:
    game3_shelf_page() = default;
    ~game3_shelf_page() override {
        if (instance_ == this) instance_ = nullptr;
        engine::log("%s::~%s()", T::kName, T::kName);
    }
    static T* live() { return static_cast<T*>(instance_); }

private:
    static inline game3_shelf_page* instance_ = nullptr;
};

// The four pages of game 3's shelf.
class game3_play_1 : public game3_shelf_page<game3_play_1> {
public:
    static constexpr const char* kName = "game3_play_1";
    static constexpr int kPage = 1;
    static game3_play_1* sharedgame3_play_1() { return live(); }
};

class game3_play_2 : public game3_shelf_page<game3_play_2> {
public:
    static constexpr const char* kName = "game3_play_2";
    static constexpr int kPage = 2;
    static game3_play_2* sharedgame3_play_2() { return live(); }
};

class game3_play_3 : public game3_shelf_page<game3_play_3> {
public:
    static constexpr const char* kName = "game3_play_3";
    static constexpr int kPage = 3;
    static game3_play_3* sharedgame3_play_3() { return live(); }
};

class game3_play_4 : public game3_shelf_page<game3_play_4> {
public:
    static constexpr const char* kName = "game3_play_4";
    static constexpr int kPage = 4;
    static game3_play_4* sharedgame3_play_4() { return live(); }
};
