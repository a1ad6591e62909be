#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

enum class ResolutionPolicy { FIXED_HEIGHT, FIXED_WIDTH, SHOW_ALL, EXACT_FIT, NO_BORDER };

// The surface the game draws on: its size in pixels and the design resolution over it.
class GLView : public Ref {
public:
    static GLView* create(const std::string& title);
    static GLView* createWithRect(const std::string& title, const Rect& rect);
    // A new surface: the design size follows it by the policy at once.
    void setFrameSize(float w, float h);
    // The surface was resized under a running scene: the design size (the scene's layout) is
    // kept and shown as large as it fits, centred, with bars where the shapes differ, until
    // applyFrameLayout() lays out for the new surface.
    void resizeFrame(float w, float h);
    // The design size the policy gives the surface as it is now (the next scene's).
    void applyFrameLayout();
    // Whether the surface changed since the design size was laid out for it.
    bool isLayoutPending() const { return layoutPending_; }
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    const std::string& getViewName() const { return title_; }
    void setViewName(const std::string& t) { title_ = t; }
    // Pixel location (origin top-left) to design coordinates (origin bottom-left).
    Vec2 pixelToDesign(float px, float py) const;
    // GL context attributes asked for by the app: r, g, b, a, depth, stencil.
    static void setGLContextAttrs(const int attrs[6]);
    static const int* getGLContextAttrs();

private:
    void update();
    std::string title_;
    Size frame_ = Size(1024, 768);
    Size requestedDesign_ = Size(1024, 768);
    Size design_ = Size(1024, 768);
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_HEIGHT;
    float scaleX_ = 1, scaleY_ = 1;
    bool layoutPending_ = false;
};

}  // namespace engine
