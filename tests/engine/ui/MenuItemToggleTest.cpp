/*
 * Tests a menu item that holds several sub-items and shows one of them at a time. The first test
 * calls it directly and follows the index, the child shown and the callbacks; the second sends a
 * tap through the input queue, with a handler that removes the menu while the tap is being
 * handled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/core/EngineFixture.h"
#include "engine/platform/InputQueue.h"

using namespace engine;

namespace {

// The sub-items get an empty callback, so the calls recorded come from the toggle alone.
MenuItemImage* image(const char* picture) { return MenuItemImage::create(picture, picture, MenuCallback()); }

}  // namespace

class EngineMenuItemToggle : public EngineFixture {};

TEST_F(EngineMenuItemToggle, EachActivationShowsTheNextItemThenCallsBack) {
    MenuItemImage* items[] = {image("img/btn/bt_back.png"), image("img/btn/bt_help.png"),
                              image("img/btn/touch.png")};
    std::vector<unsigned> seen;
    // Declared ahead of the call because the callback captures it by reference; it runs only on
    // activation, when the pointer has been set.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback([&](Ref* sender) {
        EXPECT_EQ(sender, toggle);
        seen.push_back(toggle->getSelectedIndex());
    }, {items[0], nullptr, items[1], items[2]});
    ASSERT_NE(toggle, nullptr);
    // Four entries were passed, and the null one is dropped.
    ASSERT_EQ(toggle->getSubItems().size(), 3u);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildren(), std::vector<Node*>{items[0]});
    EXPECT_EQ(toggle->getContentSize(), items[0]->getContentSize());
    // From index 0 of three items, four activations give 1, 2, 0 and 1, wrapping after the last.
    for (int i = 0; i < 4; ++i) toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    // only the item shown is a child, centred in the toggle, which takes its size
    EXPECT_EQ(toggle->getChildren(), std::vector<Node*>{items[1]});
    EXPECT_EQ(toggle->getContentSize(), items[1]->getContentSize());
    const Size s = items[1]->getContentSize();
    EXPECT_EQ(items[1]->getPosition(), Vec2(s.width / 2, s.height / 2));
    EXPECT_EQ(items[0]->getParent(), nullptr);

    toggle->setSelectedIndex(7);  // out of range: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getSelectedItem(), items[2]);
    EXPECT_EQ(seen.size(), 4u);  // choosing by index calls nothing

    toggle->setEnabled(false);
    toggle->activate();
    EXPECT_EQ(seen.size(), 4u);
    // Disabling the toggle reaches its sub-items too, including those not shown.
    for (MenuItemImage* item : items) EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(MenuItemToggle::createWithCallback(MenuCallback(), {}), nullptr);
}

TEST_F(EngineMenuItemToggle, ATapInAMenuSwitchesItAndTheHandlerMayRemoveIt) {
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [](Ref* sender) { static_cast<Node*>(sender)->getParent()->removeFromParent(); },
        {image("img/btn/bt_back.png"), image("img/btn/bt_help.png")});
    Menu* menu = Menu::create(toggle, nullptr);
    menu->setPosition(200, 200);
    scene->addChild(menu);
    // The handler takes the menu out of the scene, which could free both objects. These references
    // keep them alive for the checks below and are released at the end.
    toggle->retain();
    menu->retain();
    InputQueue::getInstance()->touchBegan(0, Vec2(200, 200));
    frame();
    InputQueue::getInstance()->touchEnded(0, Vec2(200, 200));
    frame();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(menu->getParent(), nullptr);
    menu->release();
    toggle->release();
}
