/*
 * Caches the director's visible area in one shared rectangle and derives points from it as
 * fractions of width and height. Each point reads the cache through getVisibleRect, so a changed
 * window shows up only after a refresh.
 */
#include "minigames/minigame6/VisibleRect.h"

#include "engine/director/Director.h"

using namespace engine;

Rect VisibleRect::s_visibleRect;

// A zero width and height together mean that nothing has been taken yet.
void VisibleRect::lazyInit() {
    if (s_visibleRect.size.width == 0 && s_visibleRect.size.height == 0) refresh();
}

void VisibleRect::refresh() {
    Director* d = Director::getInstance();
    const Vec2 origin = d->getVisibleOrigin();
    const Size size = d->getVisibleSize();
    s_visibleRect = Rect(origin.x, origin.y, size.width, size.height);
}

Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

namespace {

// The point at fractions (fx, fy) of the rectangle.
Vec2 at(float fx, float fy) {
    // With origin (10, 20) and size 800 x 600, the fractions (0.5, 1) give (410, 620).
    const Rect r = VisibleRect::getVisibleRect();
    return Vec2(r.origin.x + r.size.width * fx, r.origin.y + r.size.height * fy);
}

}  // namespace

Vec2 VisibleRect::center() { return at(0.5f, 0.5f); }
Vec2 VisibleRect::left() { return at(0, 0.5f); }
Vec2 VisibleRect::right() { return at(1, 0.5f); }
Vec2 VisibleRect::top() { return at(0.5f, 1); }
Vec2 VisibleRect::bottom() { return at(0.5f, 0); }
Vec2 VisibleRect::leftTop() { return at(0, 1); }
Vec2 VisibleRect::rightTop() { return at(1, 1); }
Vec2 VisibleRect::leftBottom() { return at(0, 0); }
Vec2 VisibleRect::rightBottom() { return at(1, 0); }
