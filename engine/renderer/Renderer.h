#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Texture2D;
class GLProgram;
struct Image;

struct V2F_C4B_T2F {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;  // premultiplied by alpha when the blend expects it
    float u = 0, v = 0;
};

// Four corners: bottom-left, bottom-right, top-left, top-right, in design (world) coordinates.
struct Quad {
    V2F_C4B_T2F bl, br, tl, tr;
};

// A run of quads drawn in one call: same texture, program and blend.
struct QuadBatch {
    Texture2D* texture = nullptr;  // nullptr: untextured (colour only)
    GLProgram* program = nullptr;  // nullptr: the default program
    BlendFunc blend;
    std::vector<Quad> quads;
};

// The GPU side. The null backend draws nothing but counts calls like a real one.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool isNull() const { return true; }
    // Called once installed (after the previous backend is gone): e.g. make its context current.
    virtual void activate() {}
    // Frame in pixels; design-to-pixel projection given by the visible rectangle.
    virtual void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) {
        (void)pixelWidth; (void)pixelHeight; (void)visibleDesignRect;
    }
    virtual void drawBatch(const QuadBatch& batch) { (void)batch; }
    // Scissor in design coordinates; nested scissors intersect.
    virtual void setScissor(bool enabled, const Rect& designRect) { (void)enabled; (void)designRect; }
    virtual void endFrame() {}
    // Offscreen target for render textures: subsequent draws go to the texture until end.
    virtual bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear) {
        (void)target; (void)clear; (void)doClear; return false;
    }
    virtual void endTarget() {}
    virtual void textureDestroyed(Texture2D* tex) { (void)tex; }
    // Reads the last finished frame (or the current target) as RGBA, rows top to bottom.
    virtual bool readPixels(Image& out) { (void)out; return false; }
    virtual bool readTexture(Texture2D* tex, Image& out) { (void)tex; (void)out; return false; }
};

// Collects the draw submissions of a frame in visit order and batches consecutive quads.
class Renderer {
public:
    static Renderer* getInstance();
    static void setBackend(std::unique_ptr<RenderBackend> backend);  // nullptr: null backend
    static RenderBackend* backend();
    // Bumped by every setBackend: GPU objects made under an older backend are stale.
    static unsigned backendGeneration();
    // Quads per draw call (16-bit indices); a longer run is split.
    static constexpr size_t kMaxQuadsPerBatch = 16383;

    void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect);
    void addQuad(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Quad& quad);
    // Custom draw (effect nodes): runs in order after the pending batch is flushed.
    void addCustom(const std::function<void()>& draw);
    void pushScissor(const Rect& designRect);
    void popScissor();
    void flush();
    void endFrame();

    int drawCallsLastFrame() const { return lastDrawCalls_; }
    int drawCallsThisFrame() const { return drawCalls_; }
    int quadsLastFrame() const { return lastQuads_; }

    // Redirects drawing into a render-target texture (flushing first); nests.
    bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear);
    void endTarget();
    // Draws with a global z run after the tree, in global z order (stable).
    void deferVisit(float globalZ, std::function<void()> visit);
    bool isDrawingDeferred() const { return drawingDeferred_; }
    void drawDeferred();

    // Column-major design-to-clip matrix of the frame or the current target.
    const float* projectionMatrix() const { return projection_.data(); }
    using Mat4 = std::array<float, 16>;
    // The orthographic projection of a rectangle onto clip space (an empty side counts as 1).
    static Mat4 ortho(const Rect& r);

private:
    QuadBatch pending_;
    std::vector<Rect> scissors_;
    Mat4 projection_ = ortho(Rect(0, 0, 1, 1));
    struct SavedTarget {
        Mat4 projection{};
        std::vector<Rect> scissors;
    };
    std::vector<SavedTarget> targetStack_;
    struct Deferred {
        float globalZ = 0;
        std::function<void()> visit;
    };
    std::vector<Deferred> deferred_;
    bool drawingDeferred_ = false;
    int drawCalls_ = 0, lastDrawCalls_ = 0, quads_ = 0, lastQuads_ = 0;
};

}  // namespace engine
