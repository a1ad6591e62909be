#pragma once
#include "engine/base/types.h"

// The director's visible rectangle and the points on its edges. It is taken on first use;
// refresh() takes it again (each scene that relies on it calls it while it is built, so a
// window resized between two visits is followed).
class VisibleRect {
public:
    static void lazyInit();
    static void refresh();
    static engine::Rect getVisibleRect();

    static engine::Vec2 center();
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();

private:
    static engine::Rect s_visibleRect;
};
