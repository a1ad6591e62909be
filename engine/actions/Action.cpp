/*
 * Implements actions that change a node over time. ActionInterval::step() turns frame time into a
 * fraction t and calls update(t), where each action sets the node's state. The containers
 * (Sequence, Spawn, Repeat) turn their t back into seconds and call their children's update()
 * directly, while easings bend t before passing it on. An action must be started before it is
 * updated, and stop() clears target_. Container updates compare target_ with the node they began
 * with, to notice that a child has stopped them from inside.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/texture/SpriteFrame.h"

namespace engine {

namespace {
// Slack in seconds for time comparisons, so that rounding in summed frame times does not delay an
// end by a frame.
constexpr double kEps = 1e-6;
constexpr float kPi = 3.14159265358979323846f;
template <typename T>
T* made(T* a) {
    // The creation reference goes to the autorelease pool, so whoever wants to keep the action
    // must retain it.
    a->autorelease();
    return a;
}
}  // namespace

// ActionInterval

bool ActionInterval::initWithDuration(float d) {
    // A negative duration becomes 0; such an action still gets one update, with t = 1.
    duration_ = d < 0 ? 0 : d;
    return true;
}

// Resets the clock, which lets the same action be started again, as Repeat and RepeatForever do.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// Without the firstTick_ test an action of zero duration would count as done before its single
// update had run.
bool ActionInterval::isDone() const { return elapsed_ + kEps >= duration_ && !firstTick_; }

// With a duration of 0.5 and steps of 0.2, update gets 0.4, then 0.8, then 1. elapsed_ is not cut
// back to the duration: it stays at 0.6, and RepeatForever carries the extra 0.1 into the next
// loop.
void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = dt;
    } else {
        elapsed_ += dt;
    }
    float t;
    // The test for zero duration also keeps the division below from dividing by zero.
    if (duration_ <= 0 || elapsed_ + kEps >= duration_) t = 1.0f;
    else t = float(elapsed_ / duration_);
    update(std::max(0.0f, std::min(1.0f, t)));
}

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return made(a);
}

// Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

// Lays the actions end to end: durations 0.5, 0 and 1 get the start times 0, 0.5 and 0.5 and a
// total of 1.5. Null entries are skipped, and each kept action is retained until the destructor.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        s->starts_.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(float(total));
    return made(s);
}

Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    started_ = false;
}

void Sequence::stop() {
    // Only the step under way needs stopping: earlier ones were stopped as they finished and later
    // ones have not started.
    if (started_ && next_ < actions_.size()) actions_[next_]->stop();
    started_ = false;
    ActionInterval::stop();
}

// Runs the steps from next_ onwards and loops, because one long frame may finish several. With
// start times 0, 0.5 and 0.5 and a total of 1.5, t = 0.4 means 0.6 s: the first two steps get
// update(1) and are stopped, and the third is started and gets (0.6 - 0.5) / 1 = 0.1.
void Sequence::update(float t) {
    Node* target = target_;
    double now = double(t) * duration_;
    if (t >= 1.0f) now = duration_;
    // keep this sequence alive while its steps run (a step may stop it)
    retain();
    while (next_ < actions_.size() && target_ == target) {
        FiniteTimeAction* a = actions_[next_];
        double start = starts_[next_];
        double dur = a->getDuration();
        if (now + kEps < start) break;
        // A step is started only when its time comes, so it reads the node's state as the steps
        // before it left it.
        if (!started_) {
            a->startWithTarget(target);
            started_ = true;
        }
        // At t = 1 every remaining step finishes, whatever rounding did to the start times.
        bool finishes = (t >= 1.0f) || now + kEps >= start + dur;
        if (finishes) {
            a->update(1.0f);
            // stop() has then already stopped this step and reset the state, so next_ must not
            // move on.
            if (target_ != target) break;  // stopped from inside the step
            a->stop();
            started_ = false;
            ++next_;
        } else {
            a->update(dur > 0 ? float((now - start) / dur) : 1.0f);
            break;
        }
    }
    release();
}

// Reverses each step and their order. A step whose reverse() gives null, such as a MoveTo, is left
// out, which makes the result shorter.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        Action* rev = (*it)->reverse();
        if (auto* f = dynamic_cast<FiniteTimeAction*>(rev)) r.push_back(f);
    }
    return create(r);
}

// Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    // The children run side by side, so the duration is that of the longest; null entries are
    // skipped.
    auto* s = new Spawn();
    float d = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        d = std::max(d, a->getDuration());
    }
    s->initWithDuration(d);
    return made(s);
}

Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared on each start, so that a Spawn inside a Repeat runs its children again.
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Children that reached their end were already stopped in update().
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// With children of 1 and 2 seconds, t = 0.5 means 1 s: the first gets update(1) and is stopped,
// the second gets 0.5. A finished child is skipped from then on, so it no longer writes to the
// node.
void Spawn::update(float t) {
    Node* target = target_;
    double now = double(t) * duration_;
    retain();
    for (size_t i = 0; i < actions_.size() && target_ == target; ++i) {
        if (finished_[i]) continue;
        double d = actions_[i]->getDuration();
        bool fin = t >= 1.0f || now + kEps >= d;
        actions_[i]->update(fin ? 1.0f : float(now / d));
        if (fin) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    release();
}

// The children keep their order, as they all start together; those without a reverse are left out.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto* a : actions_)
        if (auto* f = dynamic_cast<FiniteTimeAction*>(a->reverse())) r.push_back(f);
    return create(r);
}

// Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    r->inner_ = action;
    if (action) action->retain();
    r->times_ = times;
    // The total covers all loops: 0.5 s three times makes 1.5 s. A null action gives a duration of
    // 0 and updates that do nothing.
    r->initWithDuration(action ? action->getDuration() * times : 0);
    return made(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    // With zero loops the inner action is not started, and the test in stop() then skips it as
    // well.
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_ && done_ < times_) inner_->stop();
    ActionInterval::stop();
}

// Finds the loop that the time falls in, finishing earlier ones on the way. With an inner action
// of 0.5 s and three loops, t = 0.5 means 0.75 s: the first loop gets update(1), the inner action
// is restarted, and the second loop gets (0.75 - 0.5) / 0.5 = 0.5.
void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    Node* target = target_;
    double d = inner_->getDuration();
    double now = double(t) * duration_;
    retain();
    while (done_ < times_ && target_ == target) {
        double loopEnd = d * (done_ + 1);
        if (t >= 1.0f || now + kEps >= loopEnd) {
            inner_->update(1.0f);
            if (target_ != target) break;
            inner_->stop();
            ++done_;
            // Restarting makes the inner action read its starting state afresh, so a MoveBy goes
            // on from where the last loop ended.
            if (done_ < times_) inner_->startWithTarget(target);
            // An inner action of zero length runs once per update while t is below 1; at t = 1 all
            // remaining loops run at once.
            if (d <= 0 && t < 1.0f) break;
        } else {
            inner_->update(d > 0 ? float((now - d * done_) / d) : 1.0f);
            break;
        }
    }
    release();
}

// Reverses the inner action and keeps the count; null when the inner action has no reverse.
Repeat* Repeat::reverse() const {
    auto* r = dynamic_cast<FiniteTimeAction*>(inner_ ? inner_->reverse() : nullptr);
    return r ? create(r, times_) : nullptr;
}

// RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* r = new RepeatForever();
    r->inner_ = action;
    if (action) action->retain();
    return made(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// Steps the inner action by frame time instead of passing it a fraction, as there is no total
// duration to take one of.
void RepeatForever::step(float dt) {
    if (!inner_) return;
    Node* target = target_;
    retain();
    inner_->step(dt);
    // If the inner action stopped this one, restarting it would bring it back to life on a node it
    // has left.
    if (target_ == target && inner_->isDone()) {
        // Time past the end goes into the next loop so that loops do not drift: a 1 s action that
        // reaches 1.02 is restarted and stepped by 0.02.
        double over = 0;
        if (auto* iv = dynamic_cast<ActionInterval*>(inner_)) over = iv->getElapsed() - iv->getDuration();
        inner_->stop();
        inner_->startWithTarget(target);
        if (over > 1e-6 && inner_->getDuration() > 0) inner_->step(float(over));
    }
    release();
}

RepeatForever* RepeatForever::reverse() const {
    auto* r = dynamic_cast<FiniteTimeAction*>(inner_ ? inner_->reverse() : nullptr);
    return r ? create(r) : nullptr;
}

// Move

MoveTo* MoveTo::create(float d, const Vec2& pos) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = pos;
    return made(a);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // prev_ starts at the current position, so the first update sees no outside movement.
    start_ = prev_ = target->getPosition();
    shift_ = Vec2();
}

// Moves stack: what others moved the target since the last step is kept.
void MoveTo::update(float t) {
    if (!target_) return;
    // Any difference from the position last set here is someone else's doing. In a move from 0 to
    // 100, a push of 10 on the way goes into shift_, and the move ends at 110.
    Vec2 moved = target_->getPosition() - prev_;
    shift_ += moved;
    // The end point is used as it is at t = 1, so that no rounding from the interpolation remains.
    Vec2 p = t == 1.0f ? end_ + shift_ : start_ + shift_ + (end_ - start_) * t;
    target_->setPosition(p);
    prev_ = p;
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return made(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = prev_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Outside movement goes into the start point, so two MoveBy actions on one node add up instead
    // of overwriting each other.
    start_ += target_->getPosition() - prev_;
    Vec2 p = t == 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    prev_ = p;
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return made(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Each jump is a parabola on top of the straight path: 4 * frac * (1 - frac) is 0 at both ends and
// 1 in the middle. With two jumps, t = 0.25 gives frac = 0.5, the full height. Positions are
// counted from the start point, so movement by others in between is overwritten, unlike in MoveBy.
void JumpBy::update(float t) {
    if (!target_) return;
    // Lands exactly on the end point, without the rounding of fmod.
    if (t == 1.0f) { target_->setPosition(start_ + delta_); return; }
    float frac = std::fmod(t * jumps_, 1.0f);
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

// Scale

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return made(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The scale is read at start, not at creation, so earlier actions in a sequence count.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
    } else {
        target_->setScaleX(startX_ + (endX_ - startX_) * t);
        target_->setScaleY(startY_ + (endY_ - startY_) * t);
    }
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return made(a);
}

// Becomes a ScaleTo with its end worked out here: a scale of 2 and a factor of 1.5 give an end of
// 3. The base call must come first, because it reads the starting scale. Each restart multiplies
// again.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// Rotate

RotateTo* RotateTo::create(float d, float deg) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->end_ = deg;
    return made(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The plain difference is used, not the shorter way round: from 350 to 10 the node turns back
    // by 340 degrees.
    diff_ = end_ - start_;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float deg) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->by_ = deg;
    return made(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// Each update counts from the angle read at start, so rounding does not build up from frame to
// frame.
void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(start_ + by_ * t);
}

// Fade

FadeTo* FadeTo::create(float d, uint8_t o) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = o;
    return made(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // The mixing is done in float and then rounded: from 255 to 0, t = 0.5 gives 127.5 and sets
    // 128.
    if (t == 1.0f) target_->setOpacity(to_);
    else target_->setOpacity(uint8_t(std::lround(from_ + (float(to_) - float(from_)) * t)));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    // Only the end value is set; the fade begins at the node's current opacity, not at 0.
    a->to_ = 255;
    return made(a);
}

FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    // Here too the starting value is the node's opacity when the action starts.
    a->to_ = 0;
    return made(a);
}

FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return made(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) { target_->setColor(to_); return; }
    // Mixes one colour channel with rounding: from 200 to 100, t = 0.25 gives 175. The float casts
    // keep a falling channel from being cut off.
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (float(b) - float(a)) * t)); };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

Blink* Blink::create(float d, int blinks) {
    auto* a = new Blink();
    a->initWithDuration(d);
    a->blinks_ = blinks;
    return made(a);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Puts back the visibility found at start, so a blink cut short does not leave the node hidden.
// This has to come before the base call, which clears target_.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// Each blink is a slice of t, hidden in its first half and shown in its second. With two blinks a
// slice is 0.5, so t = 0.1 hides the node and t = 0.4 shows it.
void Blink::update(float t) {
    if (!target_ || blinks_ <= 0) return;
    float slice = 1.0f / blinks_;
    float m = std::fmod(t, slice);
    target_->setVisible(t >= 1.0f ? originalVisible_ : m > slice / 2);
}

// Easing

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// Takes a reference to the inner action and copies its duration, so the wrapper keeps the time for
// both.
bool ActionEase::initWithAction(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    inner->retain();
    initWithDuration(inner->getDuration());
    return true;
}

// The inner action is started for its target and starting values only; its step() is not used, so
// its own clock stays at 0.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action has its own target and perhaps something to restore, as Blink has.
    inner_->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* e = new EaseIn();
    e->initWithAction(action);
    e->rate = rate;
    return made(e);
}
// A rate above 1 starts slowly: with rate 2, t = 0.5 gives 0.25.
float EaseIn::ease(float t) const { return t >= 1 ? 1 : std::pow(t, rate); }
// Wraps the reversed inner action with the inverse rate, so 2 becomes 0.5. Null when the inner
// action has no interval as its reverse.
ActionEase* EaseIn::reverse() const {
    auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
    return r ? EaseIn::create(r, 1 / rate) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseOut();
    e->initWithAction(action);
    e->rate = rate;
    return made(e);
}
// The root instead of the power gives a fast start: with rate 2, t = 0.25 gives 0.5.
float EaseOut::ease(float t) const { return t >= 1 ? 1 : std::pow(t, 1 / rate); }
ActionEase* EaseOut::reverse() const {
    auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
    return r ? EaseOut::create(r, 1 / rate) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseInOut();
    e->initWithAction(action);
    e->rate = rate;
    return made(e);
}
// Two mirrored power curves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float EaseInOut::ease(float t) const {
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* e = new EaseBackOut();
    e->initWithAction(action);
    return made(e);
}
// Shoots past the end and comes back: t = 0.5 already gives about 1.088. Inner actions thus get
// values above 1.
float EaseBackOut::ease(float t) const {
    if (t >= 1) return 1;
    const float k = 1.70158f;
    t -= 1;
    return t * t * ((k + 1) * t + k) + 1;
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* e = new EaseBackIn();
    e->initWithAction(action);
    return made(e);
}
// Pulls back before going forward: t = 0.5 gives about -0.088, so inner actions get values below
// 0.
float EaseBackIn::ease(float t) const {
    if (t >= 1) return 1;
    const float k = 1.70158f;
    return t * t * ((k + 1) * t - k);
}

static float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* e = new EaseBounceOut();
    e->initWithAction(action);
    return made(e);
}
float EaseBounceOut::ease(float t) const { return t >= 1 ? 1 : bounceOut(t); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* e = new EaseSineInOut();
    e->initWithAction(action);
    return made(e);
}
// Half a cosine wave: slow at both ends, 0.5 in the middle and about 0.146 at t = 0.25.
float EaseSineInOut::ease(float t) const { return t >= 1 ? 1 : -0.5f * (std::cos(kPi * t) - 1); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticOut();
    e->initWithAction(action);
    e->period = period;
    return made(e);
}
// A sine that dies away around 1. The shift by a quarter period makes the sine -1 at t = 0, so the
// curve starts at 0. With a period of 0.3, t = 0.15 gives about 1.35, well past the end.
float EaseElasticOut::ease(float t) const {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// Instant

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new CallFunc();
    a->fn_ = fn;
    return made(a);
}

// Needs no target, unlike CallFuncN below.
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_;  // the call may destroy this action
        fn();
    }
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    auto* a = new CallFuncN();
    a->fn_ = fn;
    return made(a);
}

void CallFuncN::update(float) {
    if (fn_ && target_) {
        // Copied for the same reason as in CallFunc: the call may free this action and fn_ with
        // it.
        auto fn = fn_;
        fn(target_);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return made(a);
}

// Removing the node can stop the action that is running; the containers' retain() and target_
// tests are there for such cases.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Show* Show::create() { return made(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return made(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
FiniteTimeAction* Hide::reverse() const { return Show::create(); }

Place* Place::create(const Vec2& pos) {
    auto* a = new Place();
    a->pos_ = pos;
    return made(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

// Animation

Animation* Animation::create() { return made(new Animation()); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    auto* a = new Animation();
    // Null frames are dropped on the way in, so the duration counts only the frames kept.
    for (auto* f : frames) a->addSpriteFrame(f);
    a->delay_ = delay;
    a->loops_ = loops;
    return made(a);
}

Animation::~Animation() {
    for (auto* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Each frame holds one reference, given back in the destructor; a frame added twice is
    // retained twice.
    frame->retain();
    frames_.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& path) {
    addSpriteFrame(SpriteFrame::createWithFile(path));
}

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    a->animation_ = animation;
    if (animation) animation->retain();
    // The duration is fixed here, so later changes to the animation's delay or loops do not alter
    // the length of this action.
    a->initWithDuration(animation ? animation->getDuration() : 0);
    return made(a);
}

Animate::~Animate() {
    if (animation_) animation_->release();
    if (original_) original_->release();
}

// Builds a new Animation from the frames in reverse order and copies delay, loops and the restore
// flag. Without an animation the result is an empty action of zero length.
Animate* Animate::reverse() const {
    if (!animation_) return create(nullptr);
    std::vector<SpriteFrame*> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* back = Animation::createWithSpriteFrames(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    back->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(back);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets one even when it is frame 0.
    lastFrame_ = -1;
    // Drops the frame remembered from an earlier run, which would otherwise leak when the action
    // is restarted.
    if (original_) { original_->release(); original_ = nullptr; }
    if (auto* s = dynamic_cast<Sprite*>(target)) {
        original_ = s->getSpriteFrame();
        // Retained because the sprite is about to be given other frames and may let go of this
        // one.
        if (original_) original_->retain();
    }
}

// Puts the remembered frame back if the animation asks for it, before the base call clears
// target_.
void Animate::stop() {
    if (animation_ && animation_->getRestoreOriginalFrame() && original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || !animation_ || animation_->getFrames().empty()) return;
    const auto& frames = animation_->getFrames();
    size_t total = frames.size() * std::max(1u, animation_->getLoops());
    size_t idx = t >= 1.0f ? total - 1 : std::min(total - 1, size_t(double(t) * total));
    int frame = int(idx % frames.size());
    // The sprite is touched only when the index changes.
    if (frame != lastFrame_) {
        s->setSpriteFrame(frames[frame]);
        lastFrame_ = frame;
    }
}

}  // namespace engine
