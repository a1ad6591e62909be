#pragma once
#include "frame/ActorSprite.h"

// The cart in front of the building: a drag that begins on it carries it about, without
// bounds; it stays where it is left.
class building_cart : public ActorSprite {
public:
    static building_cart* gameWithName(const char* path) { return build<building_cart>(path); }
    bool createWithName(const char* path);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;

private:
    friend class ActorSprite;
    building_cart() = default;
};
