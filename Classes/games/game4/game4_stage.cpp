/*
 * Maps the language setting to a two-way voice number and creates, places and attaches a sprite in
 * one call.
 */
#include "games/game4/game4_stage.h"

#include "engine/node/Sprite.h"
#include "frame/Settings.h"

using namespace engine;

namespace game4 {

int voiceLanguage() { return Settings::getInt(Settings::language) == 1 ? 1 : 0; }

Sprite* addPicture(Node* parent, const std::string& picture, const Vec2& at, int z) {
    Sprite* s = Sprite::create(picture);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

}  // namespace game4
