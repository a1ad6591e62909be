/*
 * Turns the scene's draw requests into backend draws, merging neighbouring quads that share
 * texture, program, blend and uniforms into one command. addQuad gathers into a pending batch, and
 * flush hands it to the backend through submit; changes of scissor, stencil or target flush first,
 * so a batch is drawn under the clip state it was started with. Render targets nest on a stack
 * that saves projection, view, scissors and clip state, and deferred visits are tagged with the
 * stack depth at which they were queued. The base RenderBackend draws nothing but can record deep
 * copies of commands. A frame runs from beginFrame through the adds to endFrame, which closes open
 * targets, runs the deferred visits and flushes.
 */
#include "engine/renderer/Renderer.h"


#include <algorithm>
#include <iterator>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GpuBuffer.h"
#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

// Deliberately never destroyed: textures released during static teardown still reach it.
RenderBackend*& backendSlot() {
    // Starts as a null backend, so backend() has an object to return before setBackend was ever
    // called. Returned by reference so that setBackend can replace the pointer.
    static RenderBackend* slot = new RenderBackend();
    return slot;
}

unsigned& generationSlot() {
    static unsigned generation = 1;
    return generation;
}

// Overlap of two rectangles: (0,0,100,100) with (80,50,100,100) gives (80,50,20,50). Rectangles
// that do not meet give a zero size rather than a negative one, so the scissor then lets nothing
// through.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The renderer's quad batches: one interleaved stream of V2F_C4B_T2F drawn by the quad pattern.
// Without colour, the built-in program draws the pictures as they are (less work per vertex).
void setQuadLayout(DrawCommand& c, bool colour) {
    const uint16_t stride = sizeof(V2F_C4B_T2F);
    c.primitive = Primitive::Triangles;
    // Starts the list again because flush calls this a second time on a white batch, to leave the
    // colour out. The stride stays the same, so the gathered vertices need no rewriting.
    c.attribCount = 0;
    c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, AttribType::Float, false, 0, stride,
                 uint16_t(offsetof(V2F_C4B_T2F, x))});
    if (colour)
        c.addAttrib({uint8_t(GLProgram::kAttribColor), 4, AttribType::UnsignedByte, true, 0, stride,
                     uint16_t(offsetof(V2F_C4B_T2F, r))});
    c.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, AttribType::Float, false, 0, stride,
                 uint16_t(offsetof(V2F_C4B_T2F, u))});
    c.streamCount = 1;
    c.indices = DrawCommand::Indices::Quads;
}

}  // namespace

// ---- DrawCommand and its record

const Quad* DrawCommand::quads() const {
    // The first stream holds Quad values only under the Quads index pattern; for other commands
    // the caller gets null. The data pointer itself may be null too, when the stream comes from a
    // buffer.
    if (indices != Indices::Quads || streamCount == 0) return nullptr;
    return static_cast<const Quad*>(streams[0].data);
}

// Whether two commands differ in nothing but their vertex data and range. The cheap fields are
// compared first and the uniforms last, since two distinct snapshots have to be compared value by
// value.
bool DrawCommand::sameKey(const DrawCommand& o) const {
    if (primitive != o.primitive || indices != o.indices || attribCount != o.attribCount ||
        streamCount != o.streamCount || program != o.program || blend != o.blend || textures != o.textures ||
        clip != o.clip || lineWidth != o.lineWidth)
        return false;
    for (size_t i = 0; i < attribCount; ++i)
        if (!(attribs[i] == o.attribs[i])) return false;
    const AffineTransform &a = transform, &b = o.transform;
    if (a.a != b.a || a.b != b.b || a.c != b.c || a.d != b.d || a.tx != b.tx || a.ty != b.ty) return false;
    return sameUniforms(uniforms, o.uniforms);
}

// A deep copy that outlives the draw call: the command's pointers are valid during the call only,
// so what they point at is copied here and the pointers in the kept command are cleared.
DrawRecord::DrawRecord(const DrawCommand& c)
    : command(c), texture(c.textures[0]), program(c.program), blend(c.blend) {
    if (const Quad* q = c.quads()) quads.assign(q, q + c.quadCount());
    if (c.quadPictures) pictures.assign(c.quadPictures, c.quadPictures + c.quadCount());
    command.quadPictures = nullptr;
    for (size_t s = 0; s < c.streamCount; ++s) {
        const VertexStream& vs = c.streams[s];
        if (vs.buffer) streams.push_back(vs.buffer->data());
        else {
            // A stream without data yields an empty entry, so that the index of a stream stays the
            // same in the record as in the command.
            const auto* p = static_cast<const uint8_t*>(vs.data);
            streams.emplace_back(p, p + (p ? vs.bytes : 0));
        }
        command.streams[s].data = nullptr;
    }
    const uint16_t* idx = nullptr;
    size_t available = 0;
    if (c.indices == DrawCommand::Indices::Span) {
        idx = c.indexData;
        // A span carries no length of its own; it is taken to reach as far as the command reads. A
        // buffer knows its size, and a range running past it leaves indexList empty.
        available = c.first + c.count;
    } else if (c.indices == DrawCommand::Indices::Buffer && c.indexBuffer) {
        idx = reinterpret_cast<const uint16_t*>(c.indexBuffer->data().data());
        available = c.indexBuffer->size() / sizeof(uint16_t);
    }
    if (idx && c.first + c.count <= available) indexList.assign(idx + c.first, idx + c.first + c.count);
    command.indexData = nullptr;
}

// The result points into the snapshot the record shares, so it is valid as long as that snapshot
// is held. Null means no uniforms or no such name.
const UniformValue* DrawRecord::uniform(const std::string& name) const {
    if (!command.uniforms) return nullptr;
    auto it = command.uniforms->find(name);
    return it == command.uniforms->end() ? nullptr : &it->second;
}

// ---- the null backend

void RenderBackend::beginFrame(int, int, const Rect&) { record_.clear(); }

void RenderBackend::draw(const DrawCommand& command) {
    if (recording_) record_.push_back(Event{Event::Kind::Draw, DrawRecord(command), nullptr});
}

// Returns false even though the event is recorded; Renderer::beginTarget asks isNull() to tell
// this from a real refusal.
bool RenderBackend::beginTarget(Texture2D* target, const Color4F&, bool) {
    if (recording_) record_.push_back(Event{Event::Kind::BeginTarget, DrawRecord(), target});
    return false;
}

void RenderBackend::endTarget() {
    if (recording_) record_.push_back(Event{Event::Kind::EndTarget, DrawRecord(), nullptr});
}

std::vector<DrawRecord> RenderBackend::recordedDraws() const {
    std::vector<DrawRecord> out;
    for (const Event& e : record_)
        if (e.kind == Event::Kind::Draw) out.push_back(e.draw);
    return out;
}

// ---- the renderer

Renderer* Renderer::getInstance() {
    static Renderer instance;
    return &instance;
}

// Swaps the backend and drops what was pending, deferred or nested without drawing it. The old
// backend is destroyed before the new one is activated, so the new one has the last word on which
// context is current.
void Renderer::setBackend(std::unique_ptr<RenderBackend> backend) {
    Renderer* r = getInstance();
    r->pendingQuads_.clear();
    r->pendingPictures_.clear();
    r->pending_ = DrawCommand();
    r->scissors_.clear();
    r->clip_ = ClipState();
    r->targetStack_.clear();
    r->deferred_.clear();
    RenderBackend*& slot = backendSlot();
    delete slot;
    // The slot takes ownership of the pointer; null brings back a fresh null backend.
    slot = backend ? backend.release() : new RenderBackend();
    ++generationSlot();
    slot->activate();
}

RenderBackend* Renderer::backend() { return backendSlot(); }

unsigned Renderer::backendGeneration() { return generationSlot(); }

// Maps the rectangle's edges to -1 and 1. For x from 0 to 480, m[0] is 2/480 and m[12] is -1, so 0
// gives -1 and 480 gives 960/480 - 1 = 1.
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

// Resets all per-frame state, including targets left open and quads never flushed, before the
// backend starts its own frame.
void Renderer::beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) {
    pendingQuads_.clear();
    pendingPictures_.clear();
    scissors_.clear();
    clip_ = ClipState();
    targetStack_.clear();
    deferred_.clear();  // nothing queued before the frame outlives it
    drawCalls_ = 0;
    quads_ = 0;
    projection_ = ortho(visibleDesignRect);
    view_ = visibleDesignRect;
    backend()->beginFrame(pixelWidth, pixelHeight, visibleDesignRect);
}

namespace {
// Written as a negated range test so that a NaN coordinate counts as outside.
bool withinPicture(const Quad& q) {
    for (const V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr})
        if (!(v->u >= 0 && v->u <= 1 && v->v >= 0 && v->v <= 1)) return false;
    return true;
}
}  // namespace

// Adds a quad to the pending batch, first flushing the batch if the quad cannot join it. For a
// paged picture the batch key is the page, so different pictures of one page share a draw.
void Renderer::addQuad(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Quad& quad) {
    Texture2D* picture = texture;
    // A packed picture draws from its page with the built-in program (a program of its own
    // may read the coordinates as the picture's); coordinates past the picture's edge keep
    // its own texture, whose edge they repeat.
    const bool paged = texture && texture->atlasPage() && !program && withinPicture(quad);
    if (paged) texture = texture->atlasPage();
    if (!pendingQuads_.empty()) {
        // The batch's clip state is the renderer's: every change of it flushes.
        bool same = pending_.textures[0] == texture && pending_.program == program && pending_.blend == blend &&
                    pendingQuads_.size() < kMaxQuadsPerBatch;
        // Compared by value, so a program whose uniforms changed since the batch began starts a
        // new batch, and the quads already gathered keep the old values.
        if (same && program) same = sameUniforms(pending_.uniforms, program->uniformSnapshot());
        if (!same) flush();
    }
    // Also reached right after the flush above, which empties the batch. Clip state and uniforms
    // are captured now and hold for every quad that joins later.
    if (pendingQuads_.empty()) {
        pending_ = DrawCommand();
        setQuadLayout(pending_, true);
        pendingWhite_ = true;
        pending_.textures[0] = texture;
        pending_.program = program;
        pending_.blend = blend;
        pending_.clip = clip_;
        if (program) pending_.uniforms = program->uniformSnapshot();
    }
    // Field by field: the caller has just written the quad in small stores, and wide loads of
    // it (or of a copy) would wait for them.
    pendingQuads_.emplace_back();
    Quad& q = pendingQuads_.back();
    float ox = 0, oy = 0, sx = 1, sy = 1;
    if (paged) {
        // The place is the picture's rectangle within the page in texture coordinates. With origin
        // (0.25, 0.5) and size (0.125, 0.25), u 0.5 becomes 0.25 + 0.5 * 0.125 = 0.3125.
        const Rect& place = picture->atlasPlace();
        ox = place.origin.x;
        oy = place.origin.y;
        sx = place.size.width;
        sy = place.size.height;
    }
    const V2F_C4B_T2F* from[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    V2F_C4B_T2F* to[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    unsigned white = 255;
    for (int i = 0; i < 4; ++i) {
        const V2F_C4B_T2F& f = *from[i];
        V2F_C4B_T2F& t = *to[i];
        t.x = f.x;
        t.y = f.y;
        t.r = f.r;
        t.g = f.g;
        t.b = f.b;
        t.a = f.a;
        t.u = ox + f.u * sx;
        t.v = oy + f.v * sy;
        // The AND stays 255 only if every channel of all four corners is 255; one alpha of 254
        // already makes it 254.
        white &= unsigned(f.r) & f.g & f.b & f.a;
    }
    pendingWhite_ = pendingWhite_ && white == 255;
    pendingPictures_.push_back(picture);
    ++quads_;
}

// Flushes first so that the command lands on top of the quads added before it. Scissor and stencil
// come from the renderer; colour is written only if both sides allow it, and the lower alpha
// threshold wins.
void Renderer::addCommand(const DrawCommand& command) {
    flush();
    DrawCommand c = command;
    c.clip.scissor = clip_.scissor;
    c.clip.scissorRect = clip_.scissorRect;
    c.clip.stencil = clip_.stencil;
    c.clip.colorWrite = clip_.colorWrite && command.clip.colorWrite;
    c.clip.alphaThreshold = std::min(clip_.alphaThreshold, command.clip.alphaThreshold);
    if (c.program && !c.uniforms) c.uniforms = c.program->uniformSnapshot();
    submit(c);
}

void Renderer::submit(DrawCommand& c) {
    // Empty commands are neither drawn nor counted, so drawCalls_ holds what the backend was
    // really handed.
    if (c.count == 0) return;
    backend()->draw(c);
    ++drawCalls_;
}

void Renderer::setScissorState() {
    clip_.scissor = !scissors_.empty();
    clip_.scissorRect = scissors_.empty() ? Rect() : scissors_.back();
}

// The flush must come before the change: a later quad would otherwise join a batch that still
// carries the old clip. Each entry is already cut by those below it, so the top alone is the
// effective scissor.
void Renderer::pushScissor(const Rect& designRect) {
    flush();
    scissors_.push_back(scissors_.empty() ? designRect : intersect(scissors_.back(), designRect));
    setScissorState();
}

void Renderer::popScissor() {
    flush();
    if (scissors_.empty()) return;
    scissors_.pop_back();
    setScissorState();
}

void Renderer::setStencil(const StencilState& stencil, bool colorWrite, float alphaThreshold) {
    flush();
    clip_.stencil = stencil;
    clip_.colorWrite = colorWrite;
    clip_.alphaThreshold = alphaThreshold;
}

// Draws the pending batch, if there is one, and empties it. Order matters to callers: whatever
// alters clip state or target calls this first.
void Renderer::flush() {
    if (pendingQuads_.empty()) return;
    // With all vertices opaque white, multiplying by the colour changes nothing, so the attribute
    // is left out. A program of its own may read the colour, so it keeps the full layout.
    if (pendingWhite_ && !pending_.program) setQuadLayout(pending_, false);
    // The pointers are set only now because the vectors may move their storage while they grow.
    // They stay valid until the clear below, after the backend has drawn.
    pending_.streams[0].data = pendingQuads_.data();
    pending_.streams[0].bytes = pendingQuads_.size() * sizeof(Quad);
    pending_.quadPictures = pendingPictures_.data();
    pending_.first = 0;
    pending_.count = pendingQuads_.size() * 6;
    submit(pending_);
    pendingQuads_.clear();
    pendingPictures_.clear();
    pending_.quadPictures = nullptr;
    pending_.uniforms.reset();
}

// Targets still open are closed first, so their contents are drawn into them; then the screen's
// deferred visits run, and the flush sends the quads those visits added. The counters are copied
// last to include all of it.
void Renderer::endFrame() {
    while (!targetStack_.empty()) endTarget();
    drawDeferred();
    flush();
    scissors_.clear();
    clip_ = ClipState();
    backend()->endFrame();
    lastDrawCalls_ = drawCalls_;
    lastQuads_ = quads_;
}

// The flush sends the pending quads to the target that was current until now. Scissors and clip
// start empty inside the target, and if the backend refuses, the saved state is put back and false
// tells the caller not to call endTarget.
bool Renderer::beginTarget(Texture2D* target, const Color4F& clear, bool doClear) {
    if (!target) return false;
    flush();
    targetStack_.push_back(SavedTarget{projection_, view_, scissors_, clip_});
    scissors_.clear();
    clip_ = ClipState();
    view_ = Rect(0, 0, float(target->getPixelsWide()), float(target->getPixelsHigh()));
    projection_ = ortho(view_);
    // The null backend has nowhere to draw but keeps the bookkeeping balanced.
    if (backend()->beginTarget(target, clear, doClear) || backend()->isNull()) return true;
    projection_ = targetStack_.back().projection;
    view_ = targetStack_.back().view;
    scissors_ = std::move(targetStack_.back().scissors);
    clip_ = targetStack_.back().clip;
    targetStack_.pop_back();
    return false;
}

// Deferred visits and the flush must run while the target is still bound and on the stack; after
// the pop their depth would no longer match and their quads would land in the outer target.
void Renderer::endTarget() {
    if (targetStack_.empty()) return;
    drawDeferred();
    flush();
    backend()->endTarget();
    projection_ = targetStack_.back().projection;
    view_ = targetStack_.back().view;
    scissors_ = std::move(targetStack_.back().scissors);
    clip_ = targetStack_.back().clip;
    targetStack_.pop_back();
}

void Renderer::deferVisit(float globalZ, std::function<void()> visit) {
    deferred_.push_back({globalZ, targetStack_.size(), std::move(visit)});
}

void Renderer::drawDeferred() {
    const size_t depth = targetStack_.size();
    // Moves this depth's entries to the back, keeping the queue order within both groups. Entries
    // of outer targets stay queued for their own end.
    auto mine = std::stable_partition(deferred_.begin(), deferred_.end(),
                                      [depth](const Deferred& d) { return d.depth != depth; });
    if (mine == deferred_.end()) return;
    // Taken out into a list of its own because a visit may call deferVisit, which can move the
    // storage of deferred_ during the loop.
    std::vector<Deferred> list(std::make_move_iterator(mine), std::make_move_iterator(deferred_.end()));
    deferred_.erase(mine, deferred_.end());
    // Stable, so equal values keep their queue order: z values 2, 1, 2 run as the 1, the first 2,
    // then the second 2.
    std::stable_sort(list.begin(), list.end(), [](const Deferred& a, const Deferred& b) {
        return a.globalZ < b.globalZ;
    });
    // A deferred draw may open a target of its own, whose deferred draws run at its end.
    const size_t saved = drawingDeferredDepth_;
    // Makes isDrawingDeferred() true for this depth while the visits run. The former value is
    // restored afterwards because a visit may open a target whose end comes through here again.
    drawingDeferredDepth_ = depth;
    for (const Deferred& d : list) d.visit();
    drawingDeferredDepth_ = saved;
}

}  // namespace engine
