/*
 * Declares tappable items and the layer that turns touches into their activation. An item keeps
 * its callback and its selected and enabled flags; subclasses add pictures or text as child nodes
 * and override the state methods to keep those in step. The menu drives items through selected(),
 * unselected() and activate(). Items and menus are made with the static create functions, as the
 * constructors are protected.
 */
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/event/Event.h"
#include "engine/node/Layer.h"

namespace engine {

class Sprite;
class Label;

using MenuCallback = std::function<void(Ref*)>;

// The base item has no look of its own. An override of selected(), unselected() or setEnabled()
// must call the base version, or the flags stop matching what is shown.
class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& cb);
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // An empty function is allowed; activate() then does nothing.
    void setCallback(const MenuCallback& cb) { callback_ = cb; }
    Rect rect() const { return getBoundingBox(); }

protected:
    // The cascade flags are set because what an item shows lives in its children.
    MenuItem() { anchor_ = Vec2(0.5f, 0.5f); cascadeOpacity_ = true; cascadeColor_ = true; }
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows its normal, selected or disabled picture.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& cb);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& cb);
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    // The pointer is borrowed: replacing the picture removes the old node, which may end its life.
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

protected:
    bool initWith(Node* normal, Node* selected, Node* disabled, const MenuCallback& cb);
    void updateImages();
    // These point at children and hold no reference. Change them through the setters, as removing
    // a picture with removeChild() would leave its pointer behind.
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const MenuCallback& cb);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const MenuCallback& cb);
    template <typename T>
    static MenuItemImage* create(const std::string& normal, const std::string& selected, T* target,
                                 void (T::*fn)(Ref*)) {
        // The target is captured as a plain pointer, so it must outlive the item or the callback
        // must be replaced first. The method receives the activated item as its argument.
        return create(normal, selected, [target, fn](Ref* s) { (target->*fn)(s); });
    }
    void setNormalSpriteFrameFile(const std::string& path);
};

class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, const MenuCallback& cb);
    // Changing the text through this pointer leaves the item's size as it was; use setString() on
    // the item to update both.
    Label* getLabel() const { return label_; }
    void setString(const std::string& s);

protected:
    bool initWithLabel(Label* label, const MenuCallback& cb);
    Label* label_ = nullptr;
};

// A text item in the shared default font ("Arial", 32 unless changed).
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text, const MenuCallback& cb);
    template <typename T>
    static MenuItemFont* create(const std::string& text, T* target, void (T::*fn)(Ref*)) {
        return create(text, [target, fn](Ref* s) { (target->*fn)(s); });
    }
    // The font of the items made afterwards in this run ("Arial", 32 at first); it goes with
    // the engine context.
    static void setFontName(const std::string& name);
    // Returns a reference to the shared name, so a later setFontName() changes what it reads; copy
    // it to keep the value.
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();
};

// Holds menu items; a touch on an enabled, visible item is claimed (and swallowed),
// followed while it moves and activates the item when it ends on it.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // Several items are passed without a closing nullptr, as A* cannot be deduced from it:
    // create(a, b) compiles, create(a, b, nullptr) does not. The overload below covers create(a,
    // nullptr).
    template <typename... A>
    static Menu* create(MenuItem* first, A*... rest) {
        std::vector<MenuItem*> v{first, rest...};
        return createWithArray(v);
    }
    static Menu* create(MenuItem* first, std::nullptr_t) { return createWithArray({first}); }
    bool initWithArray(const std::vector<MenuItem*>& items);
    // Overriding this overload hides Node's others; the using declaration brings them back.
    void addChild(Node* child, int z) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    // Only looked at when a touch begins, so a touch already being tracked still runs to its end.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    // The item under the tracked finger; null between touches, and already null when a callback
    // runs.
    MenuItem* getSelectedItem() const { return selected_; }

    virtual bool onTouchBegan(Touch* touch, Event* event) override;
    virtual void onTouchMoved(Touch* touch, Event* event) override;
    virtual void onTouchEnded(Touch* touch, Event* event) override;
    virtual void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Menu() { cascadeOpacity_ = true; cascadeColor_ = true; }
    MenuItem* itemForTouch(Touch* touch);
    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
    // Stays true from the claimed touch to its end or cancel, even while the finger is off the
    // items and selected_ is null.
    bool tracking_ = false;
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine
