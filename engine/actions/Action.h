/*
 * Declares the actions that animate nodes, and the frame list that Animate plays. A runner starts
 * an action on a node, calls step() with the frame time until isDone(), then calls stop(). step()
 * leads to update(t), where the visible change is made; containers and easings skip their
 * children's step() and call update() themselves, RepeatForever excepted. Factories return
 * autoreleased objects, and actions that hold others retain them. Starting values are read from
 * the node in startWithTarget(), so one action can be run again.
 */
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

class Node;
class SpriteFrame;

// Base of all actions. target_ is a plain pointer that is not retained; it is set while the action
// runs and null after stop(). The defaults describe an action that does nothing and is done at
// once, so one that takes time must override isDone() and step().
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    virtual void step(float /*dt*/) {}
    // t from 0 to 1
    virtual void update(float /*t*/) {}
    // A new action doing the opposite, or nullptr when there is none.
    virtual Action* reverse() const { return nullptr; }
    Node* getTarget() const { return target_; }
    // The tag is only stored here; nothing in the actions themselves reads it.
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action of known length. The containers take only these, because they need durations to work
// out when a child starts and ends.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // Narrows the return type; null still means that there is no opposite.
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0;
};

// An action of zero duration that does its work in a single update(1). Inside a container update()
// is called directly and done_ stays false, so containers judge the end by time and not by
// isDone().
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override { FiniteTimeAction::startWithTarget(target); done_ = false; }
    bool isDone() const override { return done_; }
    void step(float /*dt*/) override { update(1); done_ = true; }

private:
    bool done_ = false;
};

// An action that runs for duration_ seconds; subclasses mostly supply just starting values and
// update().
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // May exceed the duration after the last step; RepeatForever uses the surplus.
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float d);
    // Held as double so that adding up many small frame times loses little.
    double elapsed_ = 0;
    // True until the first step after a start; it keeps isDone() false until then.
    bool firstTick_ = true;
};

// Has no update of its own: it only takes up time between the steps of a Sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* reverse() const override { return create(duration_); }
};

// Runs its actions one after another, each started when the one before has finished.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        // The arguments end with the last action, so no closing null is needed; nulls among them
        // are skipped.
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* reverse() const override;

private:
    std::vector<FiniteTimeAction*> actions_;
    // Start of each action in seconds from the beginning, index for index with actions_.
    std::vector<double> starts_;
    size_t next_ = 0;   // first action not yet finished
    // True while actions_[next_] has been started and not yet stopped.
    bool started_ = false;
};

// Runs its actions at the same time and lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* reverse() const override;

private:
    std::vector<FiniteTimeAction*> actions_;
    // One flag per action, sized in startWithTarget(); a set flag means that the child has had its
    // update(1).
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* reverse() const override;

private:
    FiniteTimeAction* inner_ = nullptr;
    // done_ counts finished loops; the inner action is running while done_ is below times_.
    unsigned times_ = 1, done_ = 0;
};

// Derives from Action and not FiniteTimeAction, since it has no duration; the compiler therefore
// refuses it as a step of a Sequence or Spawn.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Ends only when stop() is called, from outside or by what the inner action does.
    bool isDone() const override { return false; }
    RepeatForever* reverse() const override;

private:
    FiniteTimeAction* inner_ = nullptr;
};

// Moves to a fixed point. It has no reverse, because the starting point is not known before it
// runs.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& pos);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // prev_ is the position last set here and shift_ the sum of what others added since the start.
    Vec2 start_, end_, prev_, shift_;
};

// Moves by an offset, which can be turned round without knowing where the node stands.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* reverse() const override { return create(duration_, Vec2(-delta_.x, -delta_.y)); }

protected:
    // start_ is moved along with outside changes, so it is not always the place where the action
    // began.
    Vec2 start_, delta_, prev_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Only the path is turned round; the height stays positive, so the way back also jumps
    // upwards.
    JumpBy* reverse() const override { return create(duration_, Vec2(-delta_.x, -delta_.y), height_, jumps_); }

private:
    Vec2 start_, delta_;
    float height_ = 0;
    int jumps_ = 1;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The ends are protected because ScaleBy fills them in at start.
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    // Inverse factors undo the scaling: a factor of 2 is reversed by 0.5.
    ScaleBy* reverse() const override { return create(duration_, 1 / byX_, 1 / byY_); }

private:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // diff_ is worked out once at start, as end_ minus the angle found then.
    float start_ = 0, end_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* reverse() const override { return create(duration_, -by_); }

private:
    float start_ = 0, by_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // from_ is overwritten at each start; to_ is set by the factories, including those of FadeIn
    // and FadeOut.
    uint8_t from_ = 255, to_ = 255;
};

// A FadeTo with the end fixed at 255; its reverse is a FadeOut of the same length, not a return to
// the earlier opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FiniteTimeAction* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FiniteTimeAction* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_, to_;
};

class Blink : public ActionInterval {
public:
    static Blink* create(float d, int blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int blinks_ = 1;
    // Visibility at start, put back at t = 1 and in stop().
    bool originalVisible_ = true;
};

// Easing wrappers
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Goes straight to the inner update(), so the inner action follows the bent t and not its own
    // clock.
    void update(float t) override { inner_->update(ease(t)); }
    // Maps t to the value the inner action sees. Each curve here returns exactly 1 for t >= 1, so
    // the inner action ends on its target; in between, some go below 0 or above 1.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    // Retained in initWithAction() and released in the destructor.
    ActionInterval* inner_ = nullptr;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    ActionEase* reverse() const override;
    // The exponent: 1 is linear, and larger values start more slowly.
    float rate = 2;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    ActionEase* reverse() const override;
    float rate = 2;
};

// Does not override reverse(), so it gives null and is left out of a reversed Sequence; the same
// goes for the curves below.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
    float rate = 2;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    // Length of one swing as a share of t; smaller values give more swings.
    float period = 0.3f;
};

// Instant actions
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    template <typename T>
    static CallFunc* create(T* target, void (T::*fn)()) {
        // The object is captured as a plain pointer, so it must still exist when the action runs.
        return create([target, fn]() { (target->*fn)(); });
    }
    void update(float t) override;
    // The reverse makes the same call again; it does not undo anything.
    CallFunc* reverse() const override { return create(fn_); }

private:
    std::function<void()> fn_;
};

// Like CallFunc, but passes the node to the function, and does nothing without one. It has no
// reverse.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    template <typename T>
    static CallFuncN* create(T* target, void (T::*fn)(Node*)) {
        return create([target, fn](Node* n) { (target->*fn)(n); });
    }
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    // Handed on unchanged to removeFromParentAndCleanup().
    bool cleanup_ = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    // The opposite is a fixed Hide, whatever the visibility was before.
    FiniteTimeAction* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    FiniteTimeAction* reverse() const override;
};

// Sets the position at once. The old one is not kept, so there is no reverse.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    void update(float t) override;

private:
    Vec2 pos_;
};

// Frame animation
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    ~Animation() override;
    void addSpriteFrame(SpriteFrame* frame);
    void addSpriteFrameWithFile(const std::string& path);
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned l) { loops_ = l; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    // Four frames of 0.1 s in two loops last 0.8 s; with no frames or a loop count of 0 the result
    // is 0.
    float getDuration() const { return delay_ * frames_.size() * loops_; }

private:
    std::vector<SpriteFrame*> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    // When set, Animate puts back the sprite's earlier frame in stop(), otherwise the last frame
    // stays.
    bool restore_ = false;
};

// Plays an Animation on a Sprite; on any other node it takes its time but changes nothing.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The same frames backwards, with the same timing.
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_; }

private:
    Animation* animation_ = nullptr;
    // The sprite's frame at start, retained; null when the target is no Sprite or had no frame.
    SpriteFrame* original_ = nullptr;
    // Index of the frame last set, or -1 before the first.
    int lastFrame_ = -1;
};

}  // namespace engine
