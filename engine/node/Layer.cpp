/*
 * Sets up window-sized layers and a variant that fills its rectangle with one colour. The create
 * functions build an object and run its init, and LayerColor's init variants funnel into the one
 * taking a width and height. A subclass that wants touches calls listenOneByOne, whose listener
 * forwards them to the layer's virtual handlers.
 */
#include "engine/node/Layer.h"

#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"

namespace engine {

Layer::Layer() {
    // The position means the bottom-left corner, while scaling and rotation still go about the
    // centre set by anchor_.
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

Layer* Layer::create() {
    auto* l = new Layer();
    return autoreleasedIf(l, l->init());
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

EventListenerTouchOneByOne* Layer::listenOneByOne(bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The callbacks hold a bare this; ~Node removes the listeners registered for the node, so the
    // layer must be the one passed as their target.
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return l;
}

LayerColor* LayerColor::create() {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->init());
}

LayerColor* LayerColor::create(const Color4B& c) {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->initWithColor(c));
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->initWithColor(c, w, h));
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(c, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
    // The qualifier is needed: a plain init() would dispatch to LayerColor::init and recurse. The
    // call also sets the window size, so setContentSize has to follow it.
    if (!Layer::init()) return false;
    color_ = displayedColor_ = Color3B(c.r, c.g, c.b);
    opacity_ = displayedOpacity_ = c.a;
    setContentSize(Size(w, h));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& t) {
    if (displayedOpacity_ == 0) return;
    Quad q;
    auto setPos = [&](V2F_C4B_T2F& v, float x, float y) {
        Vec2 p = t.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
    };
    setPos(q.bl, 0, 0);
    setPos(q.br, contentSize_.width, 0);
    setPos(q.tl, 0, contentSize_.height);
    setPos(q.tr, contentSize_.width, contentSize_.height);
    uint8_t a = displayedOpacity_;
    for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->r = uint8_t(displayedColor_.r * a / 255);
        v->g = uint8_t(displayedColor_.g * a / 255);
        v->b = uint8_t(displayedColor_.b * a / 255);
        v->a = a;
    }
    renderer->addQuad(nullptr, nullptr, blend_, q);
}

}  // namespace engine
