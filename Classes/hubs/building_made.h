#pragma once
#include "frame/ActorSprite.h"

// The maid behind the door: greets when touched, door open or not.
class building_made : public ActorSprite {
public:
    static building_made* gameWithName(const char* path, int w, int h) { return build<building_made>(path, w, h); }
    bool createWithName(const char* path, int w, int h);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "building_maid";

private:
    friend class ActorSprite;
    building_made() = default;
};
