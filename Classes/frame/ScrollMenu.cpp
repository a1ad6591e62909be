/*
 * Tells a tap on a menu item from a drag. onTouchBegan() keeps where the finger went down;
 * onTouchEnded() compares that with where it lifted and passes the touch to Menu as ended or
 * cancelled. The create functions all lead to initWithArray(), which turns off touch swallowing.
 */
#include "frame/ScrollMenu.h"

#include "engine/director/Director.h"

using namespace engine;

ScrollMenu* ScrollMenu::create(MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    ScrollMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

ScrollMenu* ScrollMenu::createWithItems(MenuItem* first, va_list args) {
    std::vector<MenuItem*> items;
    // The null that ends the caller's list is the loop's only stop; a null first item gives an
    // empty list.
    for (MenuItem* it = first; it; it = va_arg(args, MenuItem*)) items.push_back(it);
    return createWithArray(items);
}

ScrollMenu* ScrollMenu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new ScrollMenu();
    return engine::autoreleasedIf(menu, menu->initWithArray(items));
}

bool ScrollMenu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Menu::initWithArray(items)) return false;
    listener_->setSwallowTouches(false);  // touches go on to what lies under the menu
    return true;
}

bool ScrollMenu::onTouchBegan(Touch* touch, Event* event) {
    startLocation = touch->getStartLocation();
    return Menu::onTouchBegan(touch, event);
}

void ScrollMenu::onTouchMoved(Touch* touch, Event* event) { Menu::onTouchMoved(touch, event); }

void ScrollMenu::onTouchEnded(Touch* touch, Event* event) {
    endLocation = touch->getLocation();
    Vec2 d = startLocation - endLocation;
    // Each axis is checked by itself, and exactly 25 is still a tap: (20, 20) counts as one
    // although it is about 28 long, while (26, 0) cancels.
    if (d.x > kTapSlop || d.y > kTapSlop || d.x < -kTapSlop || d.y < -kTapSlop) Menu::onTouchCancelled(touch, event);
    else Menu::onTouchEnded(touch, event);
}
