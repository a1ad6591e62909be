#pragma once
#include "engine/base/Ref.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"

// One page of a game's shelf: a full-window layer of food boxes. T is the page class and
// names itself in kName; the game's page template places the boxes in createBG().
// liveInstance() is the page from its init until it leaves the stage or is destroyed.
template <class T>
class ShelfPage : public engine::Layer {
public:
    static T* create() {
        T* page = new T();
        return engine::autoreleasedIf(page, page->init());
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

    // This page's boxes.
    virtual void createBG() = 0;

    engine::Size size;  // the visible size, taken in init

protected:
    ShelfPage() = default;
    ~ShelfPage() override {
        if (instance_ == this) instance_ = nullptr;
        engine::log("%s::~%s()", T::kName, T::kName);
    }
    static T* liveInstance() { return static_cast<T*>(instance_); }

private:
    static inline ShelfPage* instance_ = nullptr;
};
