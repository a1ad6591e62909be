#include "engine/renderer/Renderer.h"


#include <algorithm>

#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

// Deliberately never destroyed: textures released during static teardown still reach it.
RenderBackend*& backendSlot() {
    static RenderBackend* slot = new RenderBackend();
    return slot;
}

unsigned& generationSlot() {
    static unsigned generation = 1;
    return generation;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

}  // namespace

Renderer* Renderer::getInstance() {
    static Renderer instance;
    return &instance;
}

void Renderer::setBackend(std::unique_ptr<RenderBackend> backend) {
    Renderer* r = getInstance();
    r->pending_.quads.clear();
    r->pending_.texture = nullptr;
    r->pending_.program = nullptr;
    r->scissors_.clear();
    r->targetStack_.clear();
    RenderBackend*& slot = backendSlot();
    delete slot;
    slot = backend ? backend.release() : new RenderBackend();
    ++generationSlot();
    slot->activate();
}

RenderBackend* Renderer::backend() { return backendSlot(); }

unsigned Renderer::backendGeneration() { return generationSlot(); }

Renderer::Mat4 Renderer::ortho(const Rect& r) {
    const float w = r.size.width != 0 ? r.size.width : 1.0f;
    const float h = r.size.height != 0 ? r.size.height : 1.0f;
    Mat4 m{};
    m[0] = 2.0f / w;
    m[5] = 2.0f / h;
    m[10] = -1.0f;
    m[12] = -(2.0f * r.origin.x + w) / w;
    m[13] = -(2.0f * r.origin.y + h) / h;
    m[15] = 1.0f;
    return m;
}

void Renderer::beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) {
    pending_.quads.clear();
    scissors_.clear();
    targetStack_.clear();
    drawCalls_ = 0;
    quads_ = 0;
    projection_ = ortho(visibleDesignRect);
    backend()->beginFrame(pixelWidth, pixelHeight, visibleDesignRect);
}

void Renderer::addQuad(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Quad& quad) {
    if (!pending_.quads.empty() &&
        (pending_.texture != texture || pending_.program != program || pending_.blend != blend ||
         pending_.quads.size() >= kMaxQuadsPerBatch))
        flush();
    if (pending_.quads.empty()) {
        pending_.texture = texture;
        pending_.program = program;
        pending_.blend = blend;
    }
    pending_.quads.push_back(quad);
    ++quads_;
}

void Renderer::addCustom(const std::function<void()>& draw) {
    flush();
    if (draw) draw();
}

void Renderer::pushScissor(const Rect& designRect) {
    flush();
    scissors_.push_back(scissors_.empty() ? designRect : intersect(scissors_.back(), designRect));
    backend()->setScissor(true, scissors_.back());
}

void Renderer::popScissor() {
    flush();
    if (scissors_.empty()) return;
    scissors_.pop_back();
    if (scissors_.empty()) backend()->setScissor(false, Rect());
    else backend()->setScissor(true, scissors_.back());
}

void Renderer::flush() {
    if (pending_.quads.empty()) return;
    backend()->drawBatch(pending_);
    ++drawCalls_;
    pending_.quads.clear();
}

void Renderer::endFrame() {
    flush();
    while (!targetStack_.empty()) endTarget();
    if (!scissors_.empty()) {
        scissors_.clear();
        backend()->setScissor(false, Rect());
    }
    backend()->endFrame();
    lastDrawCalls_ = drawCalls_;
    lastQuads_ = quads_;
}

bool Renderer::beginTarget(Texture2D* target, const Color4F& clear, bool doClear) {
    if (!target) return false;
    flush();
    if (!scissors_.empty()) backend()->setScissor(false, Rect());
    targetStack_.push_back(SavedTarget{projection_, scissors_});
    scissors_.clear();
    projection_ = ortho(Rect(0, 0, float(target->getPixelsWide()), float(target->getPixelsHigh())));
    // The null backend has nowhere to draw but keeps the bookkeeping balanced.
    if (backend()->beginTarget(target, clear, doClear) || backend()->isNull()) return true;
    projection_ = targetStack_.back().projection;
    scissors_ = std::move(targetStack_.back().scissors);
    targetStack_.pop_back();
    if (!scissors_.empty()) backend()->setScissor(true, scissors_.back());
    return false;
}

void Renderer::endTarget() {
    if (targetStack_.empty()) return;
    flush();
    backend()->endTarget();
    projection_ = targetStack_.back().projection;
    scissors_ = std::move(targetStack_.back().scissors);
    targetStack_.pop_back();
    if (!scissors_.empty()) backend()->setScissor(true, scissors_.back());
}

void Renderer::deferVisit(float globalZ, std::function<void()> visit) {
    deferred_.push_back({globalZ, std::move(visit)});
}

void Renderer::drawDeferred() {
    if (deferred_.empty()) return;
    std::vector<Deferred> list;
    list.swap(deferred_);
    std::stable_sort(list.begin(), list.end(), [](const Deferred& a, const Deferred& b) {
        return a.globalZ < b.globalZ;
    });
    drawingDeferred_ = true;
    for (const Deferred& d : list) d.visit();
    drawingDeferred_ = false;
}

}  // namespace engine
