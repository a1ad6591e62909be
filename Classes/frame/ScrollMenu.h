#pragma once
#include <cstdarg>
#include <vector>

#include "engine/base/types.h"
#include "engine/ui/Menu.h"

// A menu of image items that lets touches through to what lies under it and does not
// activate an item when the finger travelled more than 25 points between press and release.
class ScrollMenu : public engine::Menu {
public:
    static constexpr float kTapSlop = 25;

    // A null-terminated list of items.
    static ScrollMenu* create(engine::MenuItem* item, ...);
    static ScrollMenu* createWithItems(engine::MenuItem* first, va_list args);
    static ScrollMenu* createWithArray(const std::vector<engine::MenuItem*>& items);
    ~ScrollMenu() override = default;

    bool initWithArray(const std::vector<engine::MenuItem*>& items);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Vec2 startLocation;
    engine::Vec2 endLocation;

protected:
    ScrollMenu() = default;
};
