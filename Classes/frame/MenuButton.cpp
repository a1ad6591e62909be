/*
 * Gives a menu item a menu of its own, so it can be placed and layered separately;
 * addImageButton() builds the item and leaves the rest to addInOwnMenu().
 */
#include "frame/MenuButton.h"

using namespace engine;

Menu* addInOwnMenu(Node* parent, MenuItem* item, const Vec2& pos, int z) {
    // The nullptr ends the variable-length item list.
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(pos);
    parent->addChild(menu, z);
    return menu;
}

MenuItemImage* addImageButton(Node* parent, const char* picture, const Vec2& pos, int z, const MenuCallback& handler) {
    MenuItemImage* item = MenuItemImage::create(picture, picture, handler);
    addInOwnMenu(parent, item, pos, z);
    return item;
}
