#pragma once
#include "frame/ActorSprite.h"

// The waiter of the main menu (and the one in the street's window): breathes, greets
// and speaks when touched, and keeps quiet while the grown-ups' page is down.
class index_char : public ActorSprite {
public:
    static index_char* gameWithName(const char* path, int w, int h) { return build<index_char>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~index_char() override = default;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kInstance = "index_waiter";

private:
    friend class ActorSprite;
    index_char() = default;
};
