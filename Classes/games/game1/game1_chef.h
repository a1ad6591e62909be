#pragma once
#include "frame/ActorSprite.h"

namespace engine {
class LWFNode;
}

// Game 1's head chef: an invisible 350 x 480 box with his movie; he never reacts to touches.
class game1_chef : public ActorSprite {
public:
    static constexpr const char* kInstance = "game01_chef";

    static game1_chef* gameWithName(const char* path, int w, int h) { return build<game1_chef>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~game1_chef() override = default;

    // Claims every touch and does nothing: touches still reach what lies below.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The kitchen the order and result scenes stand in: its two pictures, the pot's movie and
    // the chef breathing at his place, added to layer of visible size `size`.
    struct Kitchen {
        engine::LWFNode* potMovie = nullptr;
        game1_chef* chef = nullptr;
    };
    static Kitchen addKitchen(engine::Node* layer, const engine::Size& size);

private:
    friend class ActorSprite;
    game1_chef() = default;
};
