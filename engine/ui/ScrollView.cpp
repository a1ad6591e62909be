/*
 * Pans a container node inside a window, by finger, by glide and by timed animation. A claimed
 * touch goes through track() to dragBy(), which moves the container, and track() keeps timed
 * offsets from which finishTouch() works out the release speed. Glide and animation share one
 * scheduled step(), which unschedules itself when neither is running; stopMotion() ends both
 * before a new motion or touch takes over. The offset is the container's position, and relocate()
 * brings it back between minContainerOffset() and maxContainerOffset().
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
const char* const kStepKey = "ScrollView::step";
constexpr float kFlingMinSpeed = 120.0f;     // points per second needed to keep gliding
constexpr float kFlingStopSpeed = 15.0f;     // below this the glide ends
constexpr float kFlingDecay = 0.95f;         // speed kept per 1/60 s
constexpr float kOverscrollDecay = 0.6f;     // speed kept per 1/60 s while past an end
constexpr double kVelocityWindow = 0.1;      // seconds of finger motion that make the release speed
constexpr float kEdgeResistance = 0.5f;      // share of a drag past an end that moves the content
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* s = new ScrollView();
    return autoreleasedIf(s, s->initWithViewSize(viewSize, container));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setContainer(container ? container : Layer::create());
    setViewSize(viewSize);
    listener_ = listenOneByOne(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // The qualified call sets this node's own size; the override below would resize the container
    // instead.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sets the window size before there is a container.
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Node::getContentSize();
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    stopMotion();
    if (container_) Layer::removeChild(container_, true);
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the container's lower left corner its position is the offset itself,
    // which the range functions count on.
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    Layer::addChild(container_, 0);
}

void ScrollView::addChild(Node* child, int z) {
    // The container itself, and children added before there is one, become direct children of this
    // layer.
    if (container_ && child != container_) container_->addChild(child, z);
    else Layer::addChild(child, z);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && container_ && child != container_ && child->getParent() == container_)
        container_->removeChild(child, cleanup);
    else Layer::removeChild(child, cleanup);
}

void ScrollView::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

void ScrollView::setTouchEnabled(bool e) {
    touchEnabled_ = e;
    // The finger is dropped here, so its later events no longer match touch_ and do not reach
    // finishTouch(); the return into range is therefore started at once.
    if (!e && touch_) {
        touch_ = nullptr;
        dragging_ = false;
        touchMoved_ = false;
        relocate();
    }
}

// For a view 100 high, content 300 high gives y = -200, while content 60 high gives 40, which puts
// its top edge at the view's top. Content narrower than the view gives x = 0 and stays at the
// left. The container's scale counts: a height of 300 at scale 0.5 is taken as 150.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size& cs = container_->getContentSize();
    float w = cs.width * container_->getScaleX(), h = cs.height * container_->getScaleY();
    return Vec2(std::min(0.0f, viewSize_.width - w), viewSize_.height - h);
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return Vec2();
    const Size& cs = container_->getContentSize();
    float h = cs.height * container_->getScaleY();
    // Content 60 high in a view of 100 gives 40 here as well, so both ends coincide and leave it
    // one resting place.
    return Vec2(0.0f, std::max(0.0f, viewSize_.height - h));
}

Rect ScrollView::getViewRect() const {
    return rectApplyTransform(Rect(0, 0, viewSize_.width, viewSize_.height), getNodeToWorldTransform());
}

bool ScrollView::showsChildrenAt(const Vec2& worldPoint) const {
    // Without clipping, children are drawn outside the view too, so no point is ruled out.
    return !clipping_ || getViewRect().containsPoint(worldPoint);
}

Vec2 ScrollView::restrict(const Vec2& d) const {
    switch (direction_) {
        case Direction::NONE: return Vec2();
        case Direction::HORIZONTAL: return Vec2(d.x, 0);
        case Direction::VERTICAL: return Vec2(0, d.y);
        case Direction::BOTH: break;
    }
    return d;
}

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::max(lo.x, std::min(hi.x, o.x)), std::max(lo.y, std::min(hi.y, o.y)));
}

void ScrollView::didScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// Used by drags and step(). It stays silent when nothing moves, whereas setContentOffset() tells
// the delegate even about an unchanged offset.
void ScrollView::moveContainer(const Vec2& offset) {
    if (!container_ || container_->getPosition() == offset) return;
    container_->setPosition(offset);
    didScroll();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopMotion();
    if (!container_) return;
    container_->setPosition(offset);
    didScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // step() divides by the duration, so a move without one is made at once.
    if (duration <= 0) {
        setContentOffset(offset, false);
        return;
    }
    stopMotion();
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animTime_ = 0;
    animDuration_ = duration;
    startStepping();
}

void ScrollView::stopMotion() {
    animating_ = false;
    decelerating_ = false;
    velocity_ = Vec2();
    if (isScheduled(kStepKey)) unschedule(kStepKey);
}

void ScrollView::startStepping() {
    // Both kinds of motion use the same key, so there is one callback however often a motion
    // starts.
    if (!isScheduled(kStepKey)) schedule([this](float dt) { step(dt); }, 0, kStepKey);
}

void ScrollView::relocate() {
    Vec2 target = clampOffset(getContentOffset());
    // An offset in range starts nothing; with a range of -200 to 0, an offset of 20 is animated to
    // 0.
    if (target != getContentOffset()) setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::step(float dt) {
    // Noted before the flags change, so that only the end of a glide leads to relocate(); an
    // animation may end outside the range and stay there.
    const bool gliding = decelerating_;
    if (animating_) {
        animTime_ += dt;
        float t = std::min(1.0f, animTime_ / animDuration_);
        // The last step takes animTo_ itself, so no rounding error is left over.
        Vec2 p = t >= 1 ? animTo_ : animFrom_ + (animTo_ - animFrom_) * t;
        // Cleared before the move, because the delegate may start a new animation from
        // scrollViewDidScroll() and clearing the flag afterwards would cancel it.
        if (t >= 1) animating_ = false;
        moveContainer(p);
    } else if (decelerating_) {
        Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        Vec2 o = getContentOffset() + velocity_ * dt;
        // Makes the decay independent of the frame rate: a step of 1/30 s counts as 2 frames and
        // keeps 0.95 * 0.95 = 0.9025 of the speed.
        const float frames = dt * 60.0f;
        // Handles one axis whose position has already been advanced. Without bouncing, an end
        // stops that axis dead. With it, the position may run past by a quarter of the view, 25
        // points for a view of 100, while the speed drops much faster than inside.
        auto glide = [&](float& pos, float& v, float l, float h, float span) {
            const bool outside = pos < l || pos > h;
            if (!bounceable_) {
                if (outside) { pos = std::max(l, std::min(h, pos)); v = 0; }
                else v *= std::pow(kFlingDecay, frames);
                return;
            }
            if (outside) {
                v *= std::pow(kOverscrollDecay, frames);
                pos = std::max(l - span * kMaxOverscroll, std::min(h + span * kMaxOverscroll, pos));
            } else {
                v *= std::pow(kFlingDecay, frames);
            }
        };
        glide(o.x, velocity_.x, lo.x, hi.x, viewSize_.width);
        glide(o.y, velocity_.y, lo.y, hi.y, viewSize_.height);
        moveContainer(o);
        // At 60 steps per second a glide of 600 points per second falls below 15 after 72 steps,
        // about 1.2 s, if it meets no end.
        if (velocity_.length() < kFlingStopSpeed) {
            decelerating_ = false;
            velocity_ = Vec2();
        }
    }
    if (!animating_ && !decelerating_) {
        unschedule(kStepKey);
        if (gliding) relocate();  // relax back when the glide ended past an end
    }
}

// Returns the new offset on one axis. With lo = -200, hi = 0 and span = 100, a drag of 30 from -10
// uses 10 to reach the end and half of the other 20, giving 10; a drag of 100 would give 45 and is
// capped at 25. Moving back from beyond an end is not slowed, as the room is then measured to the
// opposite end.
float ScrollView::dragAxis(float cur, float d, float lo, float hi, float span) const {
    if (d == 0) return cur;
    if (!bounceable_) return std::max(lo, std::min(hi, cur + d));
    // The part of the move that goes past an end counts only partly, up to a cap.
    const float cap = span * kMaxOverscroll;
    if (d < 0) {
        float room = std::max(0.0f, cur - lo);
        float inside = std::max(d, -room);
        float next = cur + inside + (d - inside) * kEdgeResistance;
        // Taking cur into the limit keeps content that is already beyond the cap where it is,
        // instead of making it jump back against the finger.
        return std::max(next, std::min(cur, lo - cap));
    }
    float room = std::max(0.0f, hi - cur);
    float inside = std::min(d, room);
    float next = cur + inside + (d - inside) * kEdgeResistance;
    return std::min(next, std::max(cur, hi + cap));
}

void ScrollView::dragBy(const Vec2& delta) {
    Vec2 d = restrict(delta);
    if (d.x == 0 && d.y == 0) return;
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 cur = getContentOffset();
    moveContainer(Vec2(dragAxis(cur.x, d.x, lo.x, hi.x, viewSize_.width),
                       dragAxis(cur.y, d.y, lo.y, hi.y, viewSize_.height)));
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // One finger at a time: a second is refused while touch_ is set. These checks come before
    // stopMotion(), so a refused touch leaves a running motion alone.
    if (!touchEnabled_ || touch_ || direction_ == Direction::NONE || !container_) return false;
    if (!isVisibleOnStage()) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    stopMotion();  // a finger catches gliding content
    touch_ = touch;
    dragging_ = true;
    touchMoved_ = false;
    touchStart_ = lastTouch_ = touch->getLocation();
    samples_.clear();
    // Gives the release speed a starting point even when the drag has very few moves.
    samples_.push_back({Director::getInstance()->getGameTime(), getContentOffset()});
    return true;
}

void ScrollView::track(const Vec2& loc) {
    if (!touchMoved_) {
        // Below the threshold nothing moves and no sample is added, so a slightly shaky tap leaves
        // the content in place.
        if (loc.distance(touchStart_) < kDragThreshold) return;
        touchMoved_ = true;
        lastTouch_ = touchStart_;  // the content then follows the finger from where it came down
    }
    dragBy(loc - lastTouch_);
    lastTouch_ = loc;
    const double now = Director::getInstance()->getGameTime();
    samples_.push_back({now, getContentOffset()});
    // keep what the release speed needs
    while (samples_.size() > 2 && now - samples_[1].time > kVelocityWindow) samples_.erase(samples_.begin());
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touch != touch_) return;
    track(touch->getLocation());
}

// Ends the touch with a glide or a return into range. 30 points in 0.05 s make 600 points per
// second and start a glide; 5 points in 0.1 s make 50, which is below the minimum.
void ScrollView::finishTouch(bool allowFling) {
    touch_ = nullptr;
    dragging_ = false;
    bool moved = touchMoved_;
    touchMoved_ = false;
    if (!moved) return;
    if (allowFling && samples_.size() >= 2) {
        const double now = Director::getInstance()->getGameTime();
        const Sample& last = samples_.back();
        // the oldest sample still inside the window
        size_t i = 0;
        while (i + 1 < samples_.size() && now - samples_[i].time > kVelocityWindow) ++i;
        const Sample& first = samples_[i];
        const double span = last.time - first.time;
        // After a pause, the sample taken at the lift is the only one in the window, so span is 0
        // and no glide starts. The test also prevents a division by zero when samples share one
        // time.
        if (now - last.time <= kVelocityWindow && span > 0) {
            Vec2 v = (last.offset - first.offset) / float(span);
            Vec2 o = getContentOffset();
            // A glide starts only from inside the range; content pulled past an end goes to
            // relocate() instead.
            if (v.length() >= kFlingMinSpeed && clampOffset(o) == o) {
                velocity_ = v;
                decelerating_ = true;
                startStepping();
                return;
            }
        }
    }
    relocate();
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch != touch_) return;
    track(touch->getLocation());  // the last move may arrive with the lift
    finishTouch(true);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (touch != touch_) return;
    finishTouch(false);
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    if (!clipping_) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    // The scissor needs the view in the same space as the drawing, so the node's transform is
    // combined with the parent's first. Each push must be matched by the pop after the children
    // are drawn.
    AffineTransform t = getNodeToParentTransform().concat(parentTransform);
    renderer->pushScissor(rectApplyTransform(Rect(0, 0, viewSize_.width, viewSize_.height), t));
    Layer::visit(renderer, parentTransform);
    renderer->popScissor();
}

void ScrollView::onExit() {
    // a finger that was down no longer reaches us
    touch_ = nullptr;
    dragging_ = false;
    touchMoved_ = false;
    Layer::onExit();
}

void ScrollView::cleanup() {
    Layer::cleanup();
    // Resets the state that step() reads, so that a motion cut short does not resume when stepping
    // starts again.
    animating_ = false;
    decelerating_ = false;
    velocity_ = Vec2();
}

}  // namespace engine
