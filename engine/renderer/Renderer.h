#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/types.h"
#include "engine/renderer/DrawCommand.h"

namespace engine {

class Texture2D;
class GLProgram;
class GpuBuffer;
struct Image;

// The GPU side. The null backend draws nothing; it can keep a record of the commands it
// was handed (setRecording), so tests see what would be drawn.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool isNull() const { return true; }
    // Called once installed (after the previous backend is gone): e.g. make its context current.
    virtual void activate() {}
    // Frame in pixels; design-to-pixel projection given by the visible rectangle.
    virtual void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect);
    // One draw: all of its state is in the command and none of it outlives it.
    virtual void draw(const DrawCommand& command);
    virtual void endFrame() {}
    // Waits until the GPU has done what it was handed (to time whole frames).
    virtual void finish() {}
    // Offscreen target for render textures: subsequent draws go to the texture until end.
    virtual bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear);
    virtual void endTarget();
    virtual void textureDestroyed(Texture2D*) {}
    virtual void bufferDestroyed(GpuBuffer*) {}
    // Reads the last finished frame (or the current target) as RGBA, rows top to bottom.
    virtual bool readPixels(Image&) { return false; }
    virtual bool readTexture(Texture2D*, Image&) { return false; }

    // Programs: a linked program's handle (0 on failure, logged), its uniform locations
    // (-1 when it has no such uniform) and its end.
    virtual unsigned buildProgram(const std::string& /*vsh*/, const std::string& /*fsh*/,
                                  const std::vector<std::pair<std::string, int>>& /*attribs*/) {
        return 0;
    }
    virtual int uniformLocation(unsigned /*program*/, const std::string& /*name*/) { return -1; }
    virtual void deleteProgram(unsigned) {}

    // The null backend's record of the frame so far (cleared by beginFrame): its draws in
    // order, with the begin and end of each render target between them.
    void setRecording(bool on) { recording_ = on; }
    struct Event {
        enum class Kind { Draw, BeginTarget, EndTarget } kind = Kind::Draw;
        DrawRecord draw;
        Texture2D* target = nullptr;
    };
    const std::vector<Event>& record() const { return record_; }
    // Only the draws of the record.
    std::vector<DrawRecord> recordedDraws() const;

private:
    bool recording_ = false;
    std::vector<Event> record_;
};

// Collects the draw submissions of a frame in visit order and batches consecutive quads.
class Renderer {
public:
    static Renderer* getInstance();
    static void setBackend(std::unique_ptr<RenderBackend> backend);  // nullptr: null backend
    static RenderBackend* backend();
    // Bumped by every setBackend: GPU objects made under an older backend are stale.
    static unsigned backendGeneration();
    // Quads per draw call (16-bit indices); a longer run is split. Quads of pictures packed in
    // one page (AtlasPages) batch as quads of one texture do; the order of the quads is kept.
    static constexpr size_t kMaxQuadsPerBatch = 16383;

    void beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect);
    void addQuad(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Quad& quad);
    // Draws a command after whatever is pending, with the program's uniform values as they
    // are now and the renderer's clip state. Its data pointers need only live for the call.
    void addCommand(const DrawCommand& command);
    // Scissor in design coordinates; nested scissors intersect.
    void pushScissor(const Rect& designRect);
    void popScissor();
    // Stencil, colour writes and alpha threshold of what is added next (clipping nodes).
    const ClipState& clipState() const { return clip_; }
    void setStencil(const StencilState& stencil, bool colorWrite, float alphaThreshold);
    void flush();
    void endFrame();

    int drawCallsLastFrame() const { return lastDrawCalls_; }
    int drawCallsThisFrame() const { return drawCalls_; }
    int quadsLastFrame() const { return lastQuads_; }

    // Redirects drawing into a render-target texture (flushing first); nests. endTarget first
    // draws the deferred draws queued while that target was current, into it.
    bool beginTarget(Texture2D* target, const Color4F& clear, bool doClear);
    void endTarget();
    // A draw with a global z, run later in global z order (stable) into the target current
    // now: at the end of that target, or of the frame (drawDeferred) for the screen.
    void deferVisit(float globalZ, std::function<void()> visit);
    // Whether the deferred draws of the current target are being run.
    bool isDrawingDeferred() const { return drawingDeferredDepth_ == targetStack_.size(); }
    // Runs the deferred draws of the current target.
    void drawDeferred();

    // Design rectangle shown by the frame or the current target.
    const Rect& viewRect() const { return view_; }
    // Column-major design-to-clip matrix of the frame or the current target.
    const float* projectionMatrix() const { return projection_.data(); }
    using Mat4 = std::array<float, 16>;
    // The orthographic projection of a rectangle onto clip space (an empty side counts as 1).
    static Mat4 ortho(const Rect& r);

private:
    void submit(DrawCommand& command);
    void setScissorState();

    DrawCommand pending_;  // the quad batch being gathered
    std::vector<Quad> pendingQuads_;
    std::vector<Texture2D*> pendingPictures_;  // the picture of each pending quad
    bool pendingWhite_ = true;  // every pending vertex is opaque white
    ClipState clip_;
    std::vector<Rect> scissors_;
    Mat4 projection_ = ortho(Rect(0, 0, 1, 1));
    Rect view_{0, 0, 1, 1};
    struct SavedTarget {
        Mat4 projection{};
        Rect view;
        std::vector<Rect> scissors;
        ClipState clip;
    };
    std::vector<SavedTarget> targetStack_;
    struct Deferred {
        float globalZ = 0;
        size_t depth = 0;  // targets open when queued: 0 = the screen
        std::function<void()> visit;
    };
    static constexpr size_t kNotDrawingDeferred = ~size_t(0);
    std::vector<Deferred> deferred_;
    size_t drawingDeferredDepth_ = kNotDrawingDeferred;
    int drawCalls_ = 0, lastDrawCalls_ = 0, quads_ = 0, lastQuads_ = 0;
};

}  // namespace engine
