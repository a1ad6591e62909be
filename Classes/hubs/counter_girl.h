#pragma once
#include "frame/ActorSprite.h"

// The pastry cook at the counter's left end (wide screens only): breathes, and waves and
// speaks when touched, except while the album is open.
class counter_girl : public ActorSprite {
public:
    static counter_girl* gameWithName(const char* path, int w, int h) { return build<counter_girl>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~counter_girl() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "game04_cha";

private:
    friend class ActorSprite;
    counter_girl() = default;
};
