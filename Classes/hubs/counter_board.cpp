#include "hubs/counter_board.h"

#include <cstdlib>

#include "engine/node/Sprite.h"
#include "engine/renderer/RenderTexture.h"
#include "engine/renderer/Renderer.h"

using namespace engine;

bool counter_board::createWithName(const char*, int w, int h) {
    initBox(w, h);  // the path is not used
    surface = RenderTexture::create(w, h);
    if (!surface) return true;  // a board of no size has nothing to draw on
    surface->setPosition(w / 2.0f, h / 2.0f);
    addChild(surface, 100);
    return true;
}

counter_board::~counter_board() = default;

void counter_board::clearDots() { dots.clear(); }

void counter_board::onTouchMoved(Touch* touch, Event*) {
    if (!surface) return;
    const Vec2 L = touch->getLocation(), P = touch->getPreviousLocation();
    const float d = L.distance(P);
    surface->begin();
    if (d > kMinMove) {
        const int n = int(d);
        clearDots();
        for (int j = 0; j < n; ++j) {
            Sprite* dot = Sprite::create(kDot);
            dot->setColor(Color3B(255, 255, 255));
            dot->setOpacity(255);
            dots.emplace_back(dot);
        }
        const Size& box = getContentSize();
        const Vec2& at = getPosition();
        for (int j = 0; j < n; ++j) {
            // one point apart from L back toward P
            const Vec2 p = L + (P - L) * (float(j) / d);
            Sprite* dot = dots[j];
            dot->setPosition(p.x - at.x + box.width / 2, p.y - at.y + box.height / 2);
            dot->setRotation(float(lrand48() % 360));
            dot->setScale(kDotScale);
            // only into the surface: a pass that could not open must not draw on the screen
            if (surface->isDrawing()) dot->visit(Renderer::getInstance(), AffineTransform::IDENTITY);
        }
    }
    surface->end();
}
