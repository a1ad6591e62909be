#pragma once
#include <vector>

#include "engine/event/Event.h"
#include "engine/node/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    // Default handlers for the game's listeners.
    virtual bool onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
    virtual void onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
    virtual void onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
    virtual void onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
    virtual void onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode /*key*/, Event* /*event*/) {}
    virtual void onKeyReleased(EventKeyboard::KeyCode /*key*/, Event* /*event*/) {}

protected:
    Layer();
    // Registers a one-by-one listener (scene-graph priority) that calls the touch handlers above.
    EventListenerTouchOneByOne* listenOneByOne(bool swallow);
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    LayerColor() = default;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
