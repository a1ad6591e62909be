#pragma once
#include "frame/ActorSprite.h"

// A falling snowflake movie: 2 points lower every frame, removed once at y -100 or below.
// It claims every touch and does nothing with it (its listener does not swallow).
class snow : public ActorSprite {
public:
    static snow* gameWithName(const char* path, int w, int h);
    bool createWithName(const char* path, int w, int h);
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override { return true; }

    static constexpr float kStep = 2;
    static constexpr float kBottom = -100;

protected:
    snow() = default;
    friend class ActorSprite;
};
