#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/texture/Texture2D.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

namespace {
constexpr double kEps = 1e-6;
// The screen lies above everything else of its scene, as a platform video view would.
constexpr int kScreenZ = 1 << 30;
}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer* VideoPlayer::create() {
    auto* v = new VideoPlayer();
    if (v->init()) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

VideoPlayer::~VideoPlayer() { closeStream(); }

void VideoPlayer::setFileName(const std::string& path) {
    if (state_ == State::PLAYING || state_ == State::PAUSED) closeStream();
    state_ = State::IDLE;
    fileName_ = path;
}

void VideoPlayer::setFullScreenEnabled(bool on) {
    fullScreen_ = on;
    layoutScreen();
}

void VideoPlayer::setKeepAspectRatioEnabled(bool on) {
    keepAspect_ = on;
    layoutScreen();
}

void VideoPlayer::setVisible(bool v) {
    Node::setVisible(v);
    layoutScreen();
}

// Streams

bool VideoPlayer::openStream() {
    if (fileName_.empty() || !FileUtils::getInstance()->isFileExist(fileName_)) {
        logMissingOnce(fileName_);
        return false;
    }
    if (!decoder_) decoder_ = std::make_unique<VideoDecoder>();
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fileName_);
    std::string why;
    if (!decoder_->open(full, &why)) {
        log("VideoPlayer: cannot play %s: %s", fileName_.c_str(), why.c_str());
        return false;
    }
    Image black;
    black.width = decoder_->width();
    black.height = decoder_->height();
    black.rgba.assign(size_t(black.width) * black.height * 4, 0);
    for (size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
    texture_ = Texture2D::createWithImage(black, fileName_);
    clock_ = 0;
    havePending_ = false;
    inputEnded_ = false;
    lastShownPts_ = 0;
    const double start = startAt_;
    startAt_ = 0;
    bool shown = start > 0 ? seekStream(start) : false;
    if (!shown) {
        // the first picture shows at once, whatever its time stamp
        double pts = 0;
        if (decoder_->decodeNext(pts) && decoder_->convert(texture_->mutableImage().rgba.data())) {
            texture_->markDirty();
            lastShownPts_ = pts;
            shown = true;
        }
    }
    if (!shown) {
        log("VideoPlayer: cannot play %s: no picture could be decoded", fileName_.c_str());
        closeStream();
        return false;
    }

    picture_ = Sprite::createWithTexture(texture_);
    screen_ = LayerColor::create(Color4B(0, 0, 0, 255));
    screen_->retain();
    screen_->addChild(picture_);
    tapListener_ = EventListenerTouchOneByOne::create();
    tapListener_->setSwallowTouches(true);
    tapListener_->onTouchBegan = [this](Touch* t, Event*) {
        if (state_ != State::PLAYING || !enabled_ || !isVisibleOnStage()) return false;
        return screenRect().containsPoint(t->getLocation());
    };
    tapListener_->onTouchEnded = [this](Touch*, Event*) {
        if (state_ == State::PLAYING) pause();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(tapListener_, screen_);
    attachScreen();
    return true;
}

void VideoPlayer::closeStream() {
    if (screen_) {
        if (Director* d = Director::getInstanceIfExists())
            d->getEventDispatcher()->removeEventListener(tapListener_);
        detachScreen();
        screen_->release();
        screen_ = nullptr;
    }
    tapListener_ = nullptr;
    picture_ = nullptr;
    safeRelease(texture_);
    if (decoder_) decoder_->close();
    havePending_ = false;
    inputEnded_ = false;
}

bool VideoPlayer::seekStream(double seconds) {
    if (!decoder_ || !decoder_->isOpen() || !texture_) return false;
    if (!decoder_->seek(seconds)) {
        log("VideoPlayer: cannot seek %s to %.2f s", fileName_.c_str(), seconds);
        return false;
    }
    havePending_ = false;
    inputEnded_ = false;
    clock_ = seconds;
    // from the key frame on: show the last picture due at the new time
    if (showNextDue(seconds)) return true;
    if (havePending_ && decoder_->convert(texture_->mutableImage().rgba.data())) {
        texture_->markDirty();
        lastShownPts_ = pendingPts_;
        havePending_ = false;
        return true;
    }
    return false;
}

bool VideoPlayer::showNextDue(double until) {
    bool shown = false;
    for (;;) {
        if (!havePending_) {
            double pts = 0;
            if (!decoder_->decodeNext(pts)) {
                inputEnded_ = true;
                break;
            }
            havePending_ = true;
            pendingPts_ = pts;
        }
        if (pendingPts_ > until + kEps) break;
        // due; a later due frame of the same pass overwrites it
        if (decoder_->convert(texture_->mutableImage().rgba.data())) shown = true;
        lastShownPts_ = pendingPts_;
        havePending_ = false;
    }
    if (shown) texture_->markDirty();
    return shown;
}

void VideoPlayer::advance(float dt) {
    if (!decoder_ || !decoder_->isOpen()) return;
    clock_ += dt;
    showNextDue(clock_);
    if (inputEnded_ && !havePending_ && clock_ + kEps >= lastShownPts_ + decoder_->frameDuration())
        finish(EventType::COMPLETED, State::COMPLETED);
}

void VideoPlayer::finish(EventType type, State state) {
    closeStream();
    state_ = state;
    clock_ = 0;
    post(type);
}

// Controls

void VideoPlayer::play() {
    if (state_ == State::PLAYING) return;
    if (state_ == State::PAUSED) {
        resume();
        return;
    }
    if (!openStream()) {
        // missing or undecodable: over at once (the event comes with the next frame)
        state_ = State::COMPLETED;
        startAt_ = 0;
        post(EventType::COMPLETED);
        return;
    }
    state_ = State::PLAYING;
    post(EventType::PLAYING);
}

void VideoPlayer::pause() {
    if (state_ != State::PLAYING) return;
    state_ = State::PAUSED;
    post(EventType::PAUSED);
}

void VideoPlayer::resume() {
    if (state_ != State::PAUSED) return;
    state_ = State::PLAYING;
    post(EventType::PLAYING);
}

void VideoPlayer::stop() {
    if (state_ != State::PLAYING && state_ != State::PAUSED) return;
    finish(EventType::STOPPED, State::STOPPED);
}

void VideoPlayer::seekTo(float seconds) {
    const double s = std::max(0.0f, seconds);
    if (state_ == State::PLAYING || state_ == State::PAUSED) seekStream(s);
    else startAt_ = s;
}

// Stage and frames

void VideoPlayer::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    attachScreen();
}

void VideoPlayer::onExit() {
    events_.clear();
    detachScreen();
    unscheduleUpdate();
    Node::onExit();
}

void VideoPlayer::update(float dt) {
    retain();  // a listener may remove the player
    if (state_ == State::PLAYING) advance(dt);
    layoutScreen();
    std::vector<EventType> batch;
    batch.swap(events_);
    for (EventType e : batch) {
        if (!running_) break;
        if (callback_) {
            EventCallback cb = callback_;
            cb(this, e);
        }
    }
    release();
}

// The screen

Rect VideoPlayer::screenRect() const {
    if (fullScreen_) {
        Director* d = Director::getInstance();
        Vec2 o = d->getVisibleOrigin();
        Size s = d->getVisibleSize();
        return Rect(o.x, o.y, s.width, s.height);
    }
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToWorldTransform());
}

Rect VideoPlayer::getPictureRect() const {
    if (!texture_) return Rect();
    Rect area = screenRect();
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    float w = area.size.width, h = area.size.height;
    if (keepAspect_) {
        const float s = std::min(area.size.width / tw, area.size.height / th);
        w = tw * s;
        h = th * s;
    }
    return Rect(area.getMidX() - w / 2, area.getMidY() - h / 2, w, h);
}

void VideoPlayer::attachScreen() {
    if (!screen_ || !running_ || screen_->getParent()) return;
    Node* root = this;
    while (root->getParent()) root = root->getParent();
    if (root == this) return;
    root->addChild(screen_, kScreenZ);
    layoutScreen();
}

void VideoPlayer::detachScreen() {
    if (screen_ && screen_->getParent()) screen_->removeFromParentAndCleanup(false);
}

void VideoPlayer::layoutScreen() {
    if (!screen_ || !picture_ || !texture_) return;
    screen_->setVisible(isVisibleOnStage());
    Node* root = screen_->getParent();
    if (!root) return;
    // world to the root's space (the identity unless the scene itself is moved)
    const AffineTransform toRoot = root->getWorldToNodeTransform();
    const Rect area = rectApplyTransform(screenRect(), toRoot);
    const Rect pic = rectApplyTransform(getPictureRect(), toRoot);
    screen_->setPosition(area.origin);
    screen_->setContentSize(area.size);
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    picture_->setScale(pic.size.width / tw, pic.size.height / th);
    picture_->setPosition(Vec2(pic.getMidX() - area.origin.x, pic.getMidY() - area.origin.y));
}

}  // namespace engine
