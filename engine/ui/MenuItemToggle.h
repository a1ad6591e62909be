#pragma once
#include <vector>

#include "engine/ui/Menu.h"

namespace engine {

// A menu item that steps through its sub-items: each activation shows the next one (after
// the last, the first again) and then calls the callback, which reads the new index.
// Only the sub-item shown is a child; the toggle holds the others and takes the content
// size of the one shown, centred on it. Selecting and enabling go to every sub-item.
class MenuItemToggle : public MenuItem {
public:
    // Null without items; the first one shows.
    static MenuItemToggle* createWithCallback(const MenuCallback& cb, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    unsigned getSelectedIndex() const { return index_; }
    // Shows sub-item i (ignored when out of range); calls nothing.
    void setSelectedIndex(unsigned i);
    MenuItem* getSelectedItem() const { return items_.empty() ? nullptr : items_[index_]; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

protected:
    MenuItemToggle() = default;

private:
    void show(unsigned i);
    std::vector<MenuItem*> items_;  // retained
    unsigned index_ = 0;
};

}  // namespace engine
