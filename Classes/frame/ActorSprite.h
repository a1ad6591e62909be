#pragma once
#include <cstdarg>

#include "engine/base/types.h"
#include "engine/event/Event.h"
#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"

// The skeleton of every touchable character, prop and item.
//
// A subclass gives itself a static factory on the pattern
//     static my_actor* gameWithName(const char* path, int w, int h) { return build<my_actor>(path, w, h); }
// and a `createWithName(...)` with the same arguments that calls one of the init helpers
// below (initMovie for an LWF actor, initPicture for a picture actor, initBox for a bare
// touch box) and does its own set-up after it. createWithName must be public, and the
// constructor public or the class a friend of ActorSprite, for build<T>() to reach them.
//
// On entering the stage the actor registers a one-by-one touch listener (not swallowing
// unless setSwallowTouches(true) was called before) that forwards to the virtual touch
// handlers; on leaving it stops its actions and callbacks and drops the listener.
class ActorSprite : public engine::Sprite {
public:
    // The box of an LWF actor is invisible, not a pane: its movie fades with its parent.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    ~ActorSprite() override = default;

    void onEnter() override;
    void onExit() override;
    // Not scheduled by the skeleton; does nothing unless a class needs it.
    void update(float /*dt*/) override {}

    // Hit rectangle in the actor's anchor-relative coordinates: its w x h box (the picture, or
    // the touch box of an LWF actor) as drawn. Touches are converted into these coordinates
    // through the actor's whole transform, so the rectangle covers the drawn box at any scale,
    // flip or rotation.
    engine::Rect getRect() const;
    // The touch, converted to anchor-relative coordinates, lies in getRect() (edges inside).
    bool containsTouchLocation(engine::Touch* touch) const;
    // The second form: the touch in plain node coordinates lies in (0, 0, content size).
    bool containsTouchLocationInContent(engine::Touch* touch) const;

    virtual bool onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) { return false; }
    virtual void onTouchMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {}
    virtual void onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {}
    // A claimed touch the platform took away (the window lost focus, a system gesture): no
    // end follows. An actor that holds something for the touch lets go here; by default
    // nothing happens, as a cancelled tap must not act.
    virtual void onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

    // The listener registered on entering the stage, null off stage.
    engine::EventListenerTouchOneByOne* touchListener() const { return listener_; }

    // 1 when the "language" setting is 1, else 0.
    static int languageIndex();

    // LWF actors: plays `label` on the movie instance `instance`; nothing without a movie.
    void playLabel(const char* instance, const char* label);

    // Registers on the movie a handler for "<label>_done" that plays `next` on `instance`;
    // handlers add up, and the one registered last decides which label follows.
    void onLabelDone(const char* label, const char* instance, const char* next);

    engine::Size visibleSize;                // copied on every entering of the stage
    engine::LWFNode* movie = nullptr;        // LWF actors: the movie, a child of the box
    unsigned lastVoiceId = 0;                // id of the last voice played, 0 = none
    int moveCount = 0;                       // move events since the current touch began

protected:
    ActorSprite() = default;

    // allocate, createWithName(args...), autorelease; null (and deleted) on failure
    template <class T, class... A>
    static T* build(A... args) {
        T* actor = new T();
        return engine::autoreleasedIf(actor, actor->createWithName(args...));
    }

    // Picture variant: the sprite shows `path`; moveCount := 0.
    bool initPicture(const char* path);
    // LWF variant: an invisible w x h box ("img/dummy/blank.png", opacity 0) holding the
    // movie from `path` at its top-left corner (0, h) with local z `movieZ`; moveCount := 0.
    bool initMovie(const char* path, int w, int h, int movieZ = 0);
    // An invisible w x h touch box without a movie; moveCount := 0.
    bool initBox(int w, int h);

    // Stops the last voice, formats the file name (128 bytes at most), plays it once at
    // pitch 1.0, pan 0.0, gain 1.0 and keeps its id. Returns the id.
    unsigned playVoice(const char* format, ...) __attribute__((format(printf, 2, 3)));
    unsigned playVoiceV(const char* format, va_list args);
    // The two-pattern voice of the greeting actors: c = lrand48() % 2 picks pattern c, then
    // k = lrand48() % its number of variants; the file is the pattern with k and the language
    // index. Each pattern takes two ints.
    unsigned speakOneOf(const char* pattern0, int variants0, const char* pattern1, int variants1);

    // Tap versus drag: claim only a touch inside (and restart the move count), count the
    // moves, and treat the touch as a tap when it moved at most 3 times.
    bool beginTap(engine::Touch* touch);
    void countMove() { ++moveCount; }
    bool isTap() const { return moveCount <= 3; }

    void setSwallowTouches(bool s) { swallowTouches_ = s; }
    // Whether onEnter registers the listener at all.
    void setTouchEnabled(bool on) { touchEnabled_ = on; }

private:
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
    bool swallowTouches_ = false;
    bool touchEnabled_ = true;
};
