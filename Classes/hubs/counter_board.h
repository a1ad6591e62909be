#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/renderer/RenderTexture.h"
#include "frame/ActorSprite.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

// A drawing board of the counter: an invisible touch box whose own off-screen surface keeps
// every stroke drawn across it. Every board sees every touch and stamps the dots in its own
// coordinates, so a stroke marks only the boards it crosses.
class counter_board : public ActorSprite {
public:
    static counter_board* gameWithName(const char* path, int w, int h) { return build<counter_board>(path, w, h); }
    bool createWithName(const char* path, int w, int h);
    ~counter_board() override;

    bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override { return true; }
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;

    static constexpr const char* kDot = "img/counter/fire.png";
    static constexpr float kMinMove = 0.1f;  // a move this long or shorter draws nothing
    static constexpr float kDotScale = 0.2f;

    engine::RefPtr<engine::RenderTexture> surface;  // held from creation
    std::vector<engine::RefPtr<engine::Sprite>> dots;  // the dots of the last move that drew

private:
    friend class ActorSprite;
    counter_board() = default;
    void clearDots();
};
