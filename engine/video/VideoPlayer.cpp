/*
 * Plays a video file as a node: pictures are decoded into a texture on a black screen layer, and
 * the sound track is queued on the audio engine. play opens the streams, and update then moves
 * clock_ forward each frame, tops up the sound and shows the latest picture due. While sound can
 * be heard its position drives the clock; otherwise frame time does. The screen is a child of the
 * scene's root rather than of the player, so its place and visibility are copied over by
 * layoutScreen. Events are held in events_ and delivered at the end of update.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/node/Layer.h"
#include "engine/node/Sprite.h"
#include "engine/texture/Texture2D.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/video/AudioTrack.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

namespace {
// Absorbs rounding in summed times: a picture due at 0.04 is still shown when the clock stands at
// 0.0399995.
constexpr double kEps = 1e-6;
// The screen lies above everything else of its scene, as a platform video view would.
constexpr int kScreenZ = 1 << 30;
}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer* VideoPlayer::create() {
    auto* v = new VideoPlayer();
    return autoreleasedIf(v, v->init());
}

VideoPlayer::~VideoPlayer() { closeStream(); }

// Sound

namespace {
constexpr double kSoundAhead = 0.5;  // seconds queued ahead of the clock
constexpr double kSoundStall = 0.5;  // a stream clock stuck this long is given up
}  // namespace

// Starts the sound track at the given video time. Each early return leaves soundId_ at 0, and the
// video then plays silently on frame time. clock_ must already hold the matching time, because
// feedSound measures how much to queue from it.
void VideoPlayer::openSound(double at) {
    closeSound();
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    if (!sound_) sound_ = std::make_unique<AudioTrack>();
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fileName_);
    if (!sound_->open(full, audio->soundStreamRate(), audio->soundStreamChannels())) return;  // silent file
    if (at > 0 && !sound_->seek(at)) {
        sound_->close();
        return;
    }
    soundId_ = audio->openSoundStream(fileName_);
    if (!soundId_) {
        sound_->close();
        return;
    }
    // soundFed_ and soundHeard_ count seconds from this point, not from the start of the file.
    soundBase_ = at;
    soundFed_ = 0;
    soundHeard_ = 0;
    soundStall_ = 0;
    soundEnded_ = false;
    feedSound();
    // A negative position means the engine cannot tell what has been heard, so the sound cannot
    // drive the clock.
    soundClock_ = audio->soundStreamPlayed(soundId_) >= 0;
    // A seek while paused, or a play while off stage, must not be heard; resume or onEnter starts
    // the sound later.
    if (state_ == State::PAUSED || !running_) audio->pauseSoundStream(soundId_);
}

void VideoPlayer::closeSound() {
    if (soundId_) SimpleAudioEngine::getInstance()->closeSoundStream(soundId_);
    soundId_ = 0;
    soundClock_ = false;
    if (sound_) sound_->close();
    soundBuf_.clear();
    soundBuf_.shrink_to_fit();
}

void VideoPlayer::feedSound() {
    if (!soundId_ || soundEnded_) return;
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    const int rate = audio->soundStreamRate();
    const int channels = audio->soundStreamChannels();
    // Counted from soundBase_: opened at 10 s with the clock at 12 s, sound is queued until
    // soundFed_ reaches 2.5. Decoded pieces are queued whole, so it may go a little beyond.
    const double until = (clock_ - soundBase_) + kSoundAhead;
    while (soundFed_ < until) {
        soundBuf_.clear();
        if (!sound_->decodeNext(soundBuf_)) {
            soundEnded_ = true;
            break;
        }
        const size_t frames = soundBuf_.size() / size_t(channels);
        audio->queueSoundStream(soundId_, soundBuf_.data(), frames);
        soundFed_ += double(frames) / rate;
    }
}

// The video time the pictures should show after dt more of frame time.
double VideoPlayer::soundClock(float dt) {
    // Once soundClock_ is off, frame time carries on from the present clock_, so the change causes
    // no jump.
    if (!soundClock_) return clock_ + dt;
    const double heard = SimpleAudioEngine::getInstance()->soundStreamPlayed(soundId_);
    if (heard < 0) {
        soundClock_ = false;
        return clock_ + dt;
    }
    if (heard > soundHeard_) {
        soundHeard_ = heard;
        soundStall_ = 0;
    } else {
        // Only frames without progress in a row add up, since any advance resets the sum. At 0.016
        // s a frame the stream is given up on the 32nd.
        soundStall_ += dt;
    }
    // The track has been heard to its end, or the device stopped taking it: frame time.
    if ((soundEnded_ && heard + 1e-3 >= soundFed_) || soundStall_ > kSoundStall) {
        soundClock_ = false;
        // After a stall this frame's dt is added at once, as no sound has covered it.
        return std::max(clock_, soundBase_ + heard) + (soundStall_ > kSoundStall ? dt : 0);
    }
    // The clock never runs backwards, even if the reported position falls behind it: base 10 and
    // heard 2.0 give 12.0, but a clock_ already at 12.01 stays there.
    return std::max(clock_, soundBase_ + heard);
}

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
    // The screen is not a child of this node, so hiding the player would not hide it without the
    // layout that follows.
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
    // Starts as opaque black in the decoder's picture size, which is the size convert writes.
    for (size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
    texture_ = Texture2D::createWithImage(black, fileName_);
    clock_ = 0;
    havePending_ = false;
    inputEnded_ = false;
    lastShownPts_ = 0;
    // The start time is used up here, so a later play begins at the top again unless seekTo is
    // called first.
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
    // The screen leaves and enters the scene with the player; this reference keeps it alive in
    // between, and closeStream gives it back.
    screen_->retain();
    screen_->addChild(picture_);
    tapListener_ = EventListenerTouchOneByOne::create();
    tapListener_->setSwallowTouches(true);
    // Refusing the touch lets it go on to other listeners. Once accepted it is swallowed, and its
    // end pauses the video.
    tapListener_->onTouchBegan = [this](Touch* t, Event*) {
        if (state_ != State::PLAYING || !enabled_ || !isVisibleOnStage()) return false;
        return screenRect().containsPoint(t->getLocation());
    };
    tapListener_->onTouchEnded = [this](Touch*, Event*) {
        if (state_ == State::PLAYING) pause();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(tapListener_, screen_);
    attachScreen();
    // Opened only after a picture is shown, so a file without pictures makes no sound. If the
    // decoder refused the seek, clock_ is still 0 and the sound starts from the top too.
    openSound(start > 0 && shown ? clock_ : 0);
    return true;
}

// Takes down the screen, sound, texture and decoder, and may be called when some or all of them
// are absent. state_ is left to the caller.
void VideoPlayer::closeStream() {
    if (screen_) {
        // At shutdown the Director may be gone before the player, and asking for the plain
        // instance could create it again.
        if (Director* d = Director::getInstanceIfExists())
            d->getEventDispatcher()->removeEventListener(tapListener_);
        detachScreen();
        screen_->release();
        screen_ = nullptr;
    }
    tapListener_ = nullptr;
    picture_ = nullptr;
    closeSound();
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
    // Reopens the sound at the new time only if there was some. During openStream soundId_ is
    // still 0, and the sound is opened there afterwards.
    if (soundId_) openSound(seconds);
    // from the key frame on: show the last picture due at the new time
    if (showNextDue(seconds)) return true;
    // The first picture after the seek may lie beyond the requested time; it is shown early rather
    // than leaving the old one up.
    if (havePending_ && decoder_->convert(texture_->mutableImage().rgba.data())) {
        texture_->markDirty();
        lastShownPts_ = pendingPts_;
        havePending_ = false;
        return true;
    }
    return false;
}

// Shows the newest picture due at the given time and keeps the next one waiting. At 25 pictures a
// second, going from 0 to 0.09 converts those at 0.04 and 0.08 and holds the one at 0.12.
// havePending_ means the decoder's current frame has not been used yet, so nothing more may be
// decoded until it is.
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
    // The order matters: feedSound and showNextDue both work from the new clock_.
    clock_ = soundClock(dt);
    feedSound();
    showNextDue(clock_);
    // The last picture stays up for its full duration: shown at 3.96 with 0.04 s a frame, the
    // video completes at 4.0.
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
    // From any state but PLAYING and PAUSED the file is opened afresh, so a stopped or completed
    // video can be played again.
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
    SimpleAudioEngine::getInstance()->pauseSoundStream(soundId_);
    state_ = State::PAUSED;
    post(EventType::PAUSED);
}

void VideoPlayer::resume() {
    if (state_ != State::PAUSED) return;
    // Off stage the sound stays paused; onEnter resumes it because the state is then PLAYING.
    if (running_) SimpleAudioEngine::getInstance()->resumeSoundStream(soundId_);
    state_ = State::PLAYING;
    post(EventType::PLAYING);
}

void VideoPlayer::stop() {
    if (state_ != State::PLAYING && state_ != State::PAUSED) return;
    finish(EventType::STOPPED, State::STOPPED);
}

void VideoPlayer::seekTo(float seconds) {
    // Negative times become 0. Without an open stream the time waits in startAt_ for the next
    // play.
    const double s = std::max(0.0f, seconds);
    if (state_ == State::PLAYING || state_ == State::PAUSED) seekStream(s);
    else startAt_ = s;
}

// Stage and frames

void VideoPlayer::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    attachScreen();
    if (state_ == State::PLAYING) SimpleAudioEngine::getInstance()->resumeSoundStream(soundId_);
}

void VideoPlayer::onExit() {
    // Events not yet delivered are dropped. state_ is kept, so a playing video goes on from the
    // same place when the player returns to the stage.
    events_.clear();
    // off stage nothing is heard; the sound waits where it is
    if (state_ == State::PLAYING) SimpleAudioEngine::getInstance()->pauseSoundStream(soundId_);
    detachScreen();
    unscheduleUpdate();
    Node::onExit();
}

void VideoPlayer::update(float dt) {
    retain();  // a listener may remove the player
    if (state_ == State::PLAYING) advance(dt);
    // Done every frame, as the player or its parents may have moved since the last one.
    layoutScreen();
    std::vector<EventType> batch;
    // Events posted by a listener land in the emptied events_ and wait for the next frame, so the
    // loop's vector does not change under it.
    batch.swap(events_);
    for (EventType e : batch) {
        // A listener may have taken the player off stage; the rest of the batch is then dropped.
        if (!running_) break;
        if (callback_) {
            // The copy keeps the function alive if the listener replaces callback_ while it runs.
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
        // The smaller ratio fits the whole picture in: 640 x 360 in an area of 800 x 600 is scaled
        // by 1.25 to 800 x 450, leaving 75 of black above and below.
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
    // Without a parent there is no scene to cover yet; onEnter tries again.
    if (root == this) return;
    root->addChild(screen_, kScreenZ);
    layoutScreen();
}

void VideoPlayer::detachScreen() {
    // Removed without cleanup, so the same screen can be attached again.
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
    // The picture is a child of the screen, so its centre is given relative to the screen's
    // corner: (500, 350) with the area at (100, 50) becomes (400, 300).
    picture_->setPosition(Vec2(pic.getMidX() - area.origin.x, pic.getMidY() - area.origin.y));
}

}  // namespace engine
