/*
 * Builds menu items from pictures or text and lets a menu pick and fire them by touch. A touch
 * that begins on an item selects it, moves shift the selection to whatever item is under the
 * finger, and the end of the touch unselects the item and runs its callback. Picture items answer
 * selected(), unselected() and setEnabled() by switching which child is visible. Since a callback
 * may tear down the item or the menu, both are retained while it runs.
 */
#include "engine/ui/Menu.h"

#include <algorithm>

#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Label.h"

namespace engine {

// MenuItem

MenuItem* MenuItem::create(const MenuCallback& cb) {
    auto* m = new MenuItem();
    m->callback_ = cb;
    m->autorelease();
    return m;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    retain();  // the callback may remove the item
    // The call runs on a copy, so a callback may use setCallback() on this item without destroying
    // the function it is running in.
    auto cb = callback_;
    cb(this);
    release();
}

// MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& cb) {
    return create(normal, selected, nullptr, cb);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& cb) {
    auto* m = new MenuItemSprite();
    return autoreleasedIf(m, m->initWith(normal, selected, disabled, cb));
}

bool MenuItemSprite::initWith(Node* normal, Node* selected, Node* disabled, const MenuCallback& cb) {
    // The normal picture is required, as it gives the item its size; the other two may be null.
    if (!normal) return false;
    callback_ = cb;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts n into one picture slot and makes it a child in place of the old one. The slot is a plain
// pointer; being a child is what keeps the picture. Null just empties the slot.
static void swapImage(Node* self, Node*& slot, Node* n, int tag) {
    // Setting the same node again must stop here, or the removal below could destroy the node
    // about to be added.
    if (n == slot) return;
    if (slot) self->removeChild(slot, true);
    slot = n;
    if (n) {
        // With anchor and position at zero, the picture's lower left corner sits on the item's
        // origin, matching the touch area.
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(Vec2(0, 0));
        self->addChild(n, 0, tag);
    }
}

void MenuItemSprite::setNormalImage(Node* n) {
    swapImage(this, normal_, n, 1);
    // Only the normal picture sets the size, so the touch area stays the same while another
    // picture shows. Null keeps the last size.
    if (n) setContentSize(n->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* n) {
    swapImage(this, selectedImg_, n, 2);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* n) {
    swapImage(this, disabled_, n, 3);
    updateImages();
}

// Starts from the normal picture, then swaps in another if the state asks for it and that picture
// exists. Disabled goes before selected: an item that is both shows its disabled picture, or the
// normal one if it has none.
void MenuItemSprite::updateImages() {
    if (normal_) normal_->setVisible(true);
    if (selectedImg_) selectedImg_->setVisible(false);
    if (disabled_) disabled_->setVisible(false);
    if (!enabled_) {
        if (disabled_) {
            if (normal_) normal_->setVisible(false);
            disabled_->setVisible(true);
        }
    } else if (selected_ && selectedImg_) {
        if (normal_) normal_->setVisible(false);
        selectedImg_->setVisible(true);
    }
}

void MenuItemSprite::selected() {
    // The base call sets the flag that updateImages() reads, so it has to come first.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, const MenuCallback& cb) {
    return create(normal, selected, "", cb);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const MenuCallback& cb) {
    auto* m = new MenuItemImage();
    // An empty path means no picture; an empty normal path makes initWith() fail.
    Node* n = normal.empty() ? nullptr : Sprite::create(normal);
    Node* s = selected.empty() ? nullptr : Sprite::create(selected);
    Node* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return autoreleasedIf(m, m->initWith(n, s, d, cb));
}

void MenuItemImage::setNormalSpriteFrameFile(const std::string& path) { setNormalImage(Sprite::create(path)); }

// MenuItemLabel / MenuItemFont

MenuItemLabel* MenuItemLabel::create(Label* label, const MenuCallback& cb) {
    auto* m = new MenuItemLabel();
    return autoreleasedIf(m, m->initWithLabel(label, cb));
}

bool MenuItemLabel::initWithLabel(Label* label, const MenuCallback& cb) {
    // Checked here once, so setString() can use label_ without a test.
    if (!label) return false;
    callback_ = cb;
    label_ = label;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
    return true;
}

void MenuItemLabel::setString(const std::string& s) {
    label_->setString(s);
    // The item's size is a copy of the label's, so it has to be taken again after each change of
    // text.
    setContentSize(label_->getContentSize());
}

namespace {
// The font new font items take, set for the run.
struct DefaultFont {
    std::string name = "Arial";
    int size = 32;
};

DefaultFont& defaultFont() { return EngineContext::current().state<DefaultFont>(); }
}  // namespace

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& cb) {
    auto* m = new MenuItemFont();
    // The font is read now; changing the default later leaves existing items as they are.
    return autoreleasedIf(m, m->initWithLabel(Label::createWithSystemFont(text, defaultFont().name, float(defaultFont().size)), cb));
}

void MenuItemFont::setFontName(const std::string& n) { defaultFont().name = n; }
const std::string& MenuItemFont::getFontName() { return defaultFont().name; }
void MenuItemFont::setFontSize(int s) { defaultFont().size = s; }
int MenuItemFont::getFontSize() { return defaultFont().size; }

// Menu

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    return autoreleasedIf(m, m->initWithArray(items));
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size s = Director::getInstance()->getWinSize();
    // With the menu at the window's centre, an item at (0, 0) appears in the middle of the window.
    setPosition(Vec2(s.width / 2, s.height / 2));
    // Rising z keeps the items in the order given; null entries are skipped and use up no z.
    int z = 0;
    for (MenuItem* it : items)
        if (it) addChild(it, z++);
    listener_ = listenOneByOne(true);
    return true;
}

void Menu::addChild(Node* child, int z) {
    Layer::addChild(child, z);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // selected_ is not retained, so it is cleared before the item can go away; otherwise the end
    // of the touch would use a dead pointer.
    if (child == selected_) selected_ = nullptr;
    Layer::removeChild(child, cleanup);
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    Vec2 p = touch->getLocation();
    if (!isShownAt(p)) return nullptr;  // clipped away, e.g. scrolled out of a scroll view
    const auto& kids = getChildren();
    // Goes from the last child to the first, so where items overlap the later one wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its position, scale and rotation into account.
        Vec2 local = item->convertToNodeSpace(p);
        Size cs = item->getContentSize();
        if (Rect(0, 0, cs.width, cs.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // One finger at a time: while a touch is tracked, a second one is refused.
    if (tracking_ || !enabled_ || !isVisibleOnStage()) return false;
    selected_ = itemForTouch(touch);
    if (!selected_) return false;
    selected_->selected();
    tracking_ = true;
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* now = itemForTouch(touch);
    // Moving within the same item changes nothing. Sliding off leaves selected_ null, and sliding
    // onto another item selects that one, all within the same touch.
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The state is reset before the callback runs, so the callback finds the menu idle. The item
    // is the one the last begin or move found; the end position is not looked at.
    tracking_ = false;
    MenuItem* item = selected_;
    selected_ = nullptr;
    if (!item) return;
    retain();
    item->retain();
    item->unselected();
    item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Three items 100 wide with
    // padding 5 make 310, so x starts at -155 and the centres fall on -105, 0 and 105.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // Works down from the top, so the first item is highest: two items 40 high with padding 10
    // make 90 and get y 25 and -25. Positions are item centres, which relies on the centred anchor
    // MenuItem sets.
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace engine
