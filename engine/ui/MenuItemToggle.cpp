/*
 * Implements a menu item that swaps among several sub-items. A change of the visible one goes
 * through show(), which takes the old sub-item out of the children, fits the toggle to the new one
 * and adds it; addSubItem(), setSelectedIndex() and activate() only choose the index.
 */
#include "engine/ui/MenuItemToggle.h"

namespace engine {

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& cb, const std::vector<MenuItem*>& items) {
    auto* t = new MenuItemToggle();
    t->callback_ = cb;
    for (MenuItem* item : items)
        if (item) t->addSubItem(item);
    if (t->items_.empty()) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : items_) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // This reference keeps a sub-item alive while it is not a child; the destructor gives it back.
    item->retain();
    items_.push_back(item);
    if (items_.size() == 1) show(0);
}

void MenuItemToggle::show(unsigned i) {
    // Without children nothing is on show yet, as on the first addSubItem(), so index_ names no
    // old item.
    MenuItem* old = getChildren().empty() ? nullptr : items_[index_];
    index_ = i;
    MenuItem* now = items_[i];
    if (old == now && now->getParent() == this) return;
    if (old && old->getParent() == this) removeChild(old, false);
    const Size& s = now->getContentSize();
    setContentSize(s);
    now->setAnchorPoint(Vec2(0.5f, 0.5f));
    now->setPosition(Vec2(s.width / 2, s.height / 2));
    addChild(now, 0);
}

void MenuItemToggle::setSelectedIndex(unsigned i) {
    if (i < items_.size() && i != index_) show(i);
}

void MenuItemToggle::activate() {
    if (!enabled_ || items_.empty()) return;
    retain();  // the callback may remove the toggle
    // With three items, index 2 goes to (2 + 1) % 3 = 0.
    show(unsigned((index_ + 1) % items_.size()));
    MenuItem::activate();
    release();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // Only the sub-item on show is told, while setEnabled() reaches them all.
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    for (MenuItem* item : items_) item->setEnabled(e);
}

}  // namespace engine
