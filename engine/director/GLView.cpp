/*
 * Maps a pixel surface to design coordinates through a scale per axis and a design size. update()
 * derives both from the frame, the requested design size and the policy. resizeFrame() changes
 * just the frame and scale, leaving the layout pending until update() runs again.
 */
#include "engine/director/GLView.h"

#include <algorithm>

namespace engine {

namespace {
int g_attrs[6] = {8, 8, 8, 8, 24, 8};
}

GLView* GLView::create(const std::string& title) {
    auto* v = new GLView();
    v->title_ = title;
    v->autorelease();
    return v;
}

GLView* GLView::createWithRect(const std::string& title, const Rect& rect) {
    GLView* v = create(title);
    v->setFrameSize(rect.size.width, rect.size.height);
    return v;
}

void GLView::setFrameSize(float w, float h) {
    frame_ = Size(w, h);
    update();
}

// Taking the smaller ratio keeps the whole current design visible. An empty size, as from a
// minimised window, is ignored.
void GLView::resizeFrame(float w, float h) {
    if (w <= 0 || h <= 0) return;
    frame_ = Size(w, h);
    layoutPending_ = true;
    if (design_.width <= 0 || design_.height <= 0) return;
    scaleX_ = scaleY_ = std::min(frame_.width / design_.width, frame_.height / design_.height);
}

void GLView::applyFrameLayout() {
    if (!layoutPending_) return;
    update();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    requestedDesign_ = Size(w, h);
    policy_ = policy;
    update();
}

// Starts from the requested size, so repeated layouts do not build on an adjusted one. With
// FIXED_HEIGHT, a 2000x1000 frame and a requested 800x500 give scale 2 and a design of 1000x500.
// An empty size keeps the former scale and design.
void GLView::update() {
    layoutPending_ = false;
    if (frame_.width <= 0 || frame_.height <= 0 || requestedDesign_.width <= 0 || requestedDesign_.height <= 0) return;
    scaleX_ = frame_.width / requestedDesign_.width;
    scaleY_ = frame_.height / requestedDesign_.height;
    design_ = requestedDesign_;
    switch (policy_) {
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            design_.width = frame_.width / scaleX_;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            design_.height = frame_.height / scaleY_;
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = scaleX_ < scaleY_ ? scaleX_ : scaleY_;
            break;
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = scaleX_ > scaleY_ ? scaleX_ : scaleY_;
            break;
        case ResolutionPolicy::EXACT_FIT:
            break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return design_;
}

// NO_BORDER crops the design evenly: a 2000x1000 frame over 800x500 has scale 2.5, shows 800x400
// and starts at (0, 50).
Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Vec2((design_.width - frame_.width / scaleX_) / 2, (design_.height - frame_.height / scaleY_) / 2);
    return Vec2();
}

// The offsets are negative where NO_BORDER crops, so the bottom-left pixel lands on the visible
// origin.
Vec2 GLView::pixelToDesign(float px, float py) const {
    // letterboxing of SHOW_ALL is centred
    float vx = (frame_.width - design_.width * scaleX_) / 2;
    float vy = (frame_.height - design_.height * scaleY_) / 2;
    return Vec2((px - vx) / scaleX_, (frame_.height - py - vy) / scaleY_);
}

void GLView::setGLContextAttrs(const int attrs[6]) {
    for (int i = 0; i < 6; ++i) g_attrs[i] = attrs[i];
}

const int* GLView::getGLContextAttrs() { return g_attrs; }

}  // namespace engine
