#pragma once
#include "engine/base/types.h"
#include "engine/ui/Menu.h"

// `item` in a menu of its own, placed at pos on parent with local z. Returns the menu.
engine::Menu* addInOwnMenu(engine::Node* parent, engine::MenuItem* item, const engine::Vec2& pos, int z);

// One image item (the picture for both states) bound to handler, in a menu of its own
// placed at pos on parent with local z. Returns the item; its parent is the menu.
engine::MenuItemImage* addImageButton(engine::Node* parent, const char* picture, const engine::Vec2& pos, int z,
                                      const engine::MenuCallback& handler);
