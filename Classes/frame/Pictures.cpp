/*
 * Creates a sprite, places it and hands it to the parent, which must not be null.
 */
#include "frame/Pictures.h"

#include "engine/node/Sprite.h"

using namespace engine;

Sprite* addPicture(Node* parent, const std::string& picture, const Vec2& at, int z) {
    Sprite* s = Sprite::create(picture);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}
