#pragma once
#include "engine/node/Scene.h"

namespace engine {

class LayerColor;

// Base of the scene transitions: it owns the incoming and outgoing scenes while it runs.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Set by the director just before the transition leaves the stage: the scene that takes
    // its place. When that is not the incoming scene, the incoming scene leaves too.
    void setSuccessor(Scene* s) { successor_ = s; }
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

protected:
    bool initWithDuration(float t, Scene* scene);
    void finish();
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    bool showIn_ = false;
    Scene* successor_ = nullptr;
};

// Fades the old scene out to a colour, then the new one in from it, half the time each.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    const Color3B& getFadeColor() const { return color_; }
    void onEnter() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    // Current veil opacity (0..255).
    uint8_t getVeilOpacity() const;

private:
    Color3B color_;
    LayerColor* veil_ = nullptr;
};

}  // namespace engine
