#pragma once
#include "frame/ActorSprite.h"

// The album's lock: an invisible touch box holding the lock movie ("his_lock": "locked",
// "open"). It claims its touches without swallowing them and reacts to none itself.
class locks : public ActorSprite {
public:
    static locks* gameWithName(const char* path, int w, int h) { return build<locks>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~locks() override = default;

    bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override { return true; }

    static constexpr const char* kInstance = "his_lock";

protected:
    friend class ActorSprite;
    locks() = default;
};
