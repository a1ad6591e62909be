/*
 * Gives actors their touch listener, hit tests, picture or movie set-up and voices. An init helper
 * runs first and sets the content size that the hit tests read; entering the stage then connects
 * the listener, and leaving it disconnects it. The movie is optional, so the methods that use it
 * later check for it.
 */
#include "frame/ActorSprite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/lwf/LWF.h"
#include "frame/Settings.h"

using namespace engine;

void ActorSprite::onEnter() {
    Sprite::onEnter();
    // Both touch settings are read only here, so changing them on stage takes effect at the next
    // entering. The handlers capture this, which is why onExit has to remove the listener.
    if (touchEnabled_ && !listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(swallowTouches_);
        listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    }
    visibleSize = Director::getInstance()->getVisibleSize();
}

void ActorSprite::onExit() {
    stopAllActions();
    // Nothing stopped here resumes by itself; a subclass that needs a callback after re-entering
    // schedules it again in onEnter.
    unscheduleAllCallbacks();
    // a later entering registers a fresh listener instead of a second one
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_ = nullptr;
    }
    Sprite::onExit();
}

// With anchor (0.5, 0.5) a 100 x 60 box gives (-50, -30, 100, 60). Pair it only with
// anchor-relative points.
Rect ActorSprite::getRect() const {
    const Size& s = getContentSize();
    const Vec2& a = getAnchorPoint();
    return Rect(-a.x * s.width, -a.y * s.height, s.width, s.height);
}

bool ActorSprite::containsTouchLocation(Touch* touch) const {
    return getRect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool ActorSprite::containsTouchLocationInContent(Touch* touch) const {
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(convertTouchToNodeSpace(touch));
}

int ActorSprite::languageIndex() { return Settings::getInt(Settings::language) == 1 ? 1 : 0; }

bool ActorSprite::initPicture(const char* path) {
    initWithFile(path ? path : "");  // a missing picture leaves an empty sprite
    moveCount = 0;
    return true;
}

bool ActorSprite::initBox(int w, int h) {
    initWithFile("img/dummy/blank.png");
    setOpacity(0);
    moveCount = 0;
    // Comes after the file is loaded, so the box has the requested size and not the picture's.
    setTextureRect(Rect(0, 0, float(w), float(h)));
    return true;
}

bool ActorSprite::initMovie(const char* path, int w, int h, int movieZ) {
    initBox(w, h);
    movie = LWFNode::create(path);
    movie->setPosition(0, float(h));
    addChild(movie, movieZ);
    return true;
}

// Call it after initMovie, since without a movie nothing is registered. The names are copied into
// strings because the handler runs later, when the caller's pointers may no longer be valid.
void ActorSprite::onLabelDone(const char* label, const char* instance, const char* next) {
    if (!movie || !movie->lwf) return;
    std::string inst = instance, to = next;
    LWF* lwf = movie->lwf;
    lwf->addEventHandler(std::string(label) + "_done",
                         [lwf, inst, to](lwf::Movie*, lwf::Button*) { lwf->playLabel(inst, to); });
}

unsigned ActorSprite::playVoice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    unsigned id = playVoiceV(format, args);
    va_end(args);
    return id;
}

unsigned ActorSprite::playVoiceV(const char* format, va_list args) {
    auto* audio = SimpleAudioEngine::getInstance();
    // Stopping before playing keeps each actor to one voice at a time; voices of other actors go
    // on.
    if (lastVoiceId) audio->stopEffect(lastVoiceId);  // the first voice stops nothing
    char name[128];
    std::memset(name, 0, sizeof name);
    std::vsnprintf(name, sizeof name, format, args);
    lastVoiceId = audio->playEffect(name, false, 1.0f, 0.0f, 1.0f);
    return lastVoiceId;
}

unsigned ActorSprite::speakOneOf(const char* pattern0, int variants0, const char* pattern1, int variants1) {
    const bool second = lrand48() % 2 == 1;
    // Both counts must be above 0, as k is a remainder: 3 variants give 0, 1 or 2.
    const int k = int(lrand48() % (second ? variants1 : variants0));  // drawn after the pattern
    return playVoice(second ? pattern1 : pattern0, k, languageIndex());
}

void ActorSprite::playLabel(const char* instance, const char* label) {
    if (movie && movie->lwf) movie->lwf->playLabel(instance, label);
}

// A touch outside leaves the count of the current touch alone.
bool ActorSprite::beginTap(Touch* touch) {
    if (!containsTouchLocation(touch)) return false;
    moveCount = 0;
    return true;
}

void ActorSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Sprite::updateDisplayedOpacity(parentOpacity);
    // Passes the parent's opacity rather than the box's own 0, which would hide the movie, and
    // runs after the base call so that this value stands.
    if (movie) movie->updateDisplayedOpacity(parentOpacity);
}
