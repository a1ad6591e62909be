#pragma once
#include <vector>

#include "engine/event/Event.h"
#include "engine/node/Layer.h"

namespace engine {

class ScrollView;

// Told whenever the scroll view's content moves.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

// A window of viewSize onto a larger container. Dragging a finger inside the window
// pans the container along the allowed direction; the content offset is the container's
// position. Children added to the scroll view go into the container, so their own touch
// listeners are in front of the scroll view's and get the touch first.
class ScrollView : public Layer {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // container nullptr: a new empty layer.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The container's size (the scroll view's own node size is the view size).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    bool showsChildrenAt(const Vec2& worldPoint) const override;
    Node* getContainer() const { return container_; }
    // Replaces the container (the old one is removed); the new one sits at offset (0, 0).
    void setContainer(Node* container);

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool c) { clipping_ = c; }
    bool isClippingToBounds() const { return clipping_; }
    void setTouchEnabled(bool e);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A swallowing view (the default) keeps the touches it takes from the listeners behind
    // it; a view that does not swallow lets them have those touches too.
    void setSwallowTouches(bool swallow);
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Not animated: the offset is taken as given, not clamped. Animated: a short move.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }
    // Range of offsets that keep the content covering the view (small content stays
    // at the left and at the top).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // The view rectangle in world coordinates.
    Rect getViewRect() const;

    bool isDragging() const { return dragging_; }
    // True once the claimed finger has moved past the drag threshold, until it lifts.
    bool isTouchMoved() const { return touchMoved_; }

    void addChild(Node* child, int localZOrder) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    void onExit() override;
    void cleanup() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    static constexpr float kDragThreshold = 7.0f;    // points before a touch counts as moved
    static constexpr float kBounceDuration = 0.15f;  // seconds of the relax-back and animated offsets
    static constexpr float kMaxOverscroll = 0.25f;   // of the view size, while bouncing

protected:
    ScrollView() = default;

private:
    Vec2 restrict(const Vec2& delta) const;
    Vec2 clampOffset(const Vec2& offset) const;
    float dragAxis(float cur, float delta, float lo, float hi, float span) const;
    void moveContainer(const Vec2& offset);
    void dragBy(const Vec2& delta);
    void track(const Vec2& location);
    void finishTouch(bool allowFling);
    void relocate();
    void startStepping();
    void step(float dt);
    void stopMotion();
    void didScroll();

    struct Sample {
        double time = 0;
        Vec2 offset;
    };

    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* listener_ = nullptr;

    const Touch* touch_ = nullptr;  // the claimed finger, only compared
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchStart_;
    Vec2 lastTouch_;
    std::vector<Sample> samples_;

    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
    bool decelerating_ = false;
    Vec2 velocity_;
};

}  // namespace engine
