/*
 * Declares a node that delegates its picture and position to one child sprite and keeps the flags
 * deciding when that sprite is hidden.
 */
#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/node/Node.h"

namespace engine {
class Sprite;
class SpriteFrame;
}  // namespace engine

// A spinner looping the 11 frames of "activityindicator.plist". Its position is the spinner's.
class ActivityIndicator : public engine::Node {
public:
    static constexpr int kFrames = 11;
    static constexpr float kFrameDelay = 0.1f;

    static ActivityIndicator* create();
    ~ActivityIndicator() override;

    using engine::Node::setPosition;
    void setPosition(const engine::Vec2& p) override;  // moves the spinner; nothing before it exists
    void setParent(engine::Node* parent) override;
    bool init() override;
    virtual bool getHidesWhenStopped() const { return hidesWhenStopped; }
    // Only stores the flag; it takes effect at the next stop or when a parent is set.
    virtual void setHidesWhenStopped(bool b) { hidesWhenStopped = b; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating; }
    engine::Sprite* getSpinner() const { return spinner; }

protected:
    ActivityIndicator() = default;

private:
    void updateVisibility();
    // Held from init on, so each start can build a new animation from them.
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
    // Null until init succeeds in making it; added as a child of this node.
    engine::Sprite* spinner = nullptr;
    bool animating = false;
    bool hidesWhenStopped = true;
};
