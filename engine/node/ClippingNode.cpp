/*
 * Clips by giving each nesting level one bit of the stencil buffer. visit picks a free bit, resets
 * it over the view, draws the stencil node into it, then draws the children where this bit and the
 * outer levels' bits are all set. The renderer's clip state tells nested clipping nodes which bits
 * are in use and is put back at the end.
 */
#include "engine/node/ClippingNode.h"

#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

constexpr uint32_t kNever = 0x0200, kEqual = 0x0202;
constexpr uint32_t kKeep = 0x1E00, kReplace = 0x1E01;

// A quad over the whole view, drawn only into the stencil.
Quad coverQuad(const Rect& r) {
    Quad q;
    q.bl.x = q.tl.x = r.getMinX();
    q.br.x = q.tr.x = r.getMaxX();
    q.bl.y = q.br.y = r.getMinY();
    q.tl.y = q.tr.y = r.getMaxY();
    return q;
}

}  // namespace

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* made = new ClippingNode();
    ClippingNode* n = autoreleasedIf(made, made->init());
    if (n) n->setStencil(stencil);
    return n;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The stencil is not in children_, so its enter and exit are passed on by hand here and in
    // onEnter and onExit.
    if (stencil_ && isRunning()) stencil_->dispatchExit();
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->dispatchEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->dispatchEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->dispatchExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (getGlobalZOrder() != 0 && !renderer->isDrawingDeferred()) {
        Node::visit(renderer, parentTransform);  // comes back when the deferred nodes are drawn
        return;
    }
    const ClipState saved = renderer->clipState();
    const uint32_t used = saved.stencil.enabled ? saved.stencil.readMask & 0xff : 0;
    // Lowest unused bit: used 0b011 gives 0b100; used 0xff gives 0x100, which the mask turns into
    // 0.
    const uint32_t bit = (used + 1) & ~used & 0xff;
    if (!stencil_ || bit == 0) {
        if (stencil_) log("ClippingNode: nested too deep, drawn unclipped");
        Node::visit(renderer, parentTransform);
        return;
    }

    // Our bit: everywhere 0 (inverted: 1), then the stencil's shape 1 (inverted: 0).
    StencilState write;
    write.enabled = true;
    write.func = kNever;
    write.readMask = bit;
    // Only this level's bit is written, so the outer levels' marks survive.
    write.writeMask = bit;
    write.fail = kReplace;
    write.ref = inverted_ ? int(bit) : 0;
    renderer->setStencil(write, false, 1);
    renderer->addQuad(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, coverQuad(renderer->viewRect()));
    write.ref = inverted_ ? 0 : int(bit);
    renderer->setStencil(write, false, alphaThreshold_);
    stencil_->visit(renderer, getNodeToParentTransform().concat(parentTransform));

    // The children where every level's bit is set.
    StencilState test;
    test.enabled = true;
    test.func = kEqual;
    // With used 1 and bit 2 the reference is 3: a pixel holding 2 lies inside this stencil but
    // outside the outer one, and fails.
    test.ref = int(used | bit);
    test.readMask = used | bit;
    test.writeMask = 0;
    test.fail = test.depthFail = test.pass = kKeep;
    renderer->setStencil(test, saved.colorWrite, saved.alphaThreshold);
    Node::visit(renderer, parentTransform);
    renderer->setStencil(saved.stencil, saved.colorWrite, saved.alphaThreshold);
}

}  // namespace engine
