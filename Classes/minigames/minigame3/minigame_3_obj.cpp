/*
 * Paints a random dirt picture into an off-screen texture and rubs it out again with stamps that
 * lower its alpha. Each move first tests the finger's point against the hidden checkpoints, then
 * erases along the stroke. The checkpoint count, not the erased area, decides when the plate is
 * clean; the last one drops the texture and sets isClean on the live scene.
 */
#include "minigames/minigame3/minigame_3_obj.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"
#include "minigames/minigame3/minigame_3_main.h"

using namespace engine;

namespace {

// Checkpoints of each dirt variant, in the plate's node space.
const Vec2 kCheckpointTable[4][minigame_3_obj::kCheckpoints] = {
    {{280, 150}, {360, 240}, {120, 310}, {270, 330}},
    {{280, 150}, {360, 240}, {120, 310}, {270, 330}},
    {{280, 110}, {140, 120}, {120, 310}, {270, 330}},
    {{280, 110}, {360, 300}, {120, 290}, {120, 150}},
};

// Keeps the destination scaled by one minus the stamp's alpha: erases where it is opaque.
const BlendFunc kErase{0 /* GL_ZERO */, 0x0303 /* GL_ONE_MINUS_SRC_ALPHA */};

}  // namespace

bool minigame_3_obj::createWithName(const char* path, int width, int height) {
    initPicture(path);
    wipedCount = 0;
    const Size& cs = getContentSize();
    const Vec2 centre(cs.width / 2, cs.height / 2);

    dirtTexture = RenderTexture::create(width, height);
    if (dirtTexture) {
        dirtTexture->setPosition(centre);
        addChild(dirtTexture, 100);
    }
    // One number picks both the picture (0 loads dirt_1, 3 loads dirt_4) and the row of
    // kCheckpointTable, so the two must stay matched. It has to be set before createDummy() runs.
    dirtVariant = int(lrand48() % 4);
    if (dirtTexture) {
        char dirt[64];
        std::snprintf(dirt, sizeof dirt, "img/mini_game/vorlin_mini03_dirt_%d.png", dirtVariant + 1);
        dirtTexture->begin();
        if (Sprite* s = Sprite::create(dirt)) {
            s->setPosition(centre);
            s->visit(Renderer::getInstance(), AffineTransform::IDENTITY);
        }
        dirtTexture->end();
    }
    createDummy();
    return true;
}

void minigame_3_obj::createDummy() {
    for (int i = 0; i < kCheckpoints; ++i) {
        Sprite* c = Sprite::create("img/dummy/touch.png");
        c->setPosition(kCheckpointTable[dirtVariant][i]);
        c->setOpacity(0);  // invisible, but shown: it can be wiped
        addChild(c, 10);
        checkpoints[i] = c;
    }
}

bool minigame_3_obj::onTouchBegan(Touch*, Event*) { return true; }

void minigame_3_obj::onTouchMoved(Touch* touch, Event*) {
    wipeCheckpoints(convertTouchToNodeSpace(touch));
    if (wipedCount >= kCheckpoints) return;  // clean: no more strokes
    erase(touch->getLocation(), touch->getPreviousLocation());
}

void minigame_3_obj::wipeCheckpoints(const Vec2& p) {
    for (Sprite* c : checkpoints) {
        // The point and the boxes share the plate's node space. A hidden checkpoint is skipped, so
        // each counts once and the fourth is reached a single time.
        if (!c || !c->isVisible() || !c->getBoundingBox().containsPoint(p)) continue;
        c->setVisible(false);
        if (++wipedCount < kCheckpoints) continue;
        log("clear");
        if (dirtTexture) dirtTexture->removeFromParent();
        if (minigame_3_main* scene = minigame_3_main::sharedminigame_3_main()) scene->isClean = true;
    }
}

void minigame_3_obj::erase(const Vec2& to, const Vec2& from) {
    const float d = to.distance(from);
    if (d <= 0.1f || !dirtTexture) return;
    // One stamp per whole point of travel: a move of 3.7 gives 3 stamps at t = 0, 0.27 and 0.54,
    // and one shorter than a point gives none.
    const size_t n = size_t(d);
    if (n == 0) return;
    while (brushStamps.size() < n) {
        Sprite* s = Sprite::create("img/counter/fire.png");
        s->setColor(Color3B(255, 255, 255));
        s->setOpacity(255);
        s->setBlendFunc(kErase);
        s->setScale(3.0f);
        brushStamps.emplace_back(s);
    }
    const Size& cs = getContentSize();
    const Vec2& at = getPosition();
    Renderer* r = Renderer::getInstance();
    dirtTexture->begin();
    for (size_t j = 0; j < n; ++j) {
        const float t = float(j) / d;
        Sprite* s = brushStamps[j];
        // Turns layer points into dirt coordinates: a touch at the plate's own position lands on
        // the middle of its content, where the dirt picture was drawn. This holds for a
        // centre-anchored plate without scale or rotation.
        s->setPosition(to.x + (from.x - to.x) * t - at.x + cs.width / 2, to.y + (from.y - to.y) * t - at.y + cs.height / 2);
        s->setRotation(float(lrand48() % 360));
        s->visit(r, AffineTransform::IDENTITY);
    }
    dirtTexture->end();
}
