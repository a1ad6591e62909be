#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/renderer/RenderTexture.h"
#include "frame/ActorSprite.h"

// A dirty plate: rubbing it erases its dirt along the finger's path. Four hidden
// checkpoints lie on the dirt; once the finger has stopped on all four, the rest of the
// dirt goes at once and the plate is clean. It claims every touch, wherever it lands.
class minigame_3_obj : public ActorSprite {
public:
    static minigame_3_obj* gameWithName(const char* path, int width, int height) {
        return build<minigame_3_obj>(path, width, height);
    }
    // The plate picture with a width x height dirt texture centred on it; always succeeds.
    bool createWithName(const char* path, int width, int height);
    // The four checkpoints of the dirt variant.
    void createDummy();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;

    static constexpr int kCheckpoints = 4;

    engine::RefPtr<engine::RenderTexture> dirtTexture;  // also a child until the plate is clean
    // Erasing stamps, kept for the next moves: a move uses as many of them as it needs.
    std::vector<engine::RefPtr<engine::Sprite>> brushStamps;
    engine::Sprite* checkpoints[kCheckpoints] = {};  // children; hidden once wiped
    int wipedCount = 0;
    int dirtVariant = 0;

private:
    void wipeCheckpoints(const engine::Vec2& nodePoint);
    // Stamps from `to` back towards `from` (layer points) into the dirt.
    void erase(const engine::Vec2& to, const engine::Vec2& from);
};
