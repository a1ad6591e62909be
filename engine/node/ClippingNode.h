#pragma once
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"

namespace engine {

// Shows its children only where its stencil node draws: the stencil (placed in this node's
// space, not a child) is drawn into the stencil buffer only, where its alpha is above the
// threshold, and the children are drawn where it was (or, inverted, where it was not).
// Clipping nodes nest, up to eight deep; a deeper one draws its children unclipped.
class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    // Fragments of the stencil with alpha at or below it leave no mark; 1 (the default)
    // takes the stencil's whole quads.
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
