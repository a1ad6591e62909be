#pragma once
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"

// The four shelf pages of game 1's shopping scene, each a full-window layer of food boxes.
// T is the page class, Page its number 1..4.
template <class T, int Page>
class game1_shelf : public engine::Layer {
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

    bool init() override {
        if (!engine::Layer::init()) return false;
        instance_ = this;
        size = engine::Director::getInstance()->getVisibleSize();
        createBG();
        return true;
    }

    // Clears the accessor and removes the boxes; the base layer's exit is not called.
    void onExit() override {
        if (instance_ == this) instance_ = nullptr;
        unscheduleAllCallbacks();
        removeAllChildrenWithCleanup(true);
    }

    // This page's boxes, as the shelf table places them.
    void createBG();

    engine::Size size;  // the visible size

protected:
    game1_shelf() = default;
    ~game1_shelf() override {
        if (instance_ == this) instance_ = nullptr;
        engine::log("%s::~%s()", T::kName, T::kName);
    }
    static T* liveInstance() { return static_cast<T*>(instance_); }

private:
    static inline game1_shelf* instance_ = nullptr;
};

#define GAME1_SHELF_PAGE(cls, page)                                       \
    class cls : public game1_shelf<cls, page> {                           \
    public:                                                               \
        static constexpr const char* kName = #cls;                        \
        static cls* shared##cls() { return liveInstance(); }              \
                                                                          \
    private:                                                              \
        friend class game1_shelf<cls, page>;                              \
        cls() = default;                                                  \
    }

GAME1_SHELF_PAGE(game1_play_1, 1);
GAME1_SHELF_PAGE(game1_play_2, 2);
GAME1_SHELF_PAGE(game1_play_3, 3);
GAME1_SHELF_PAGE(game1_play_4, 4);

#undef GAME1_SHELF_PAGE
