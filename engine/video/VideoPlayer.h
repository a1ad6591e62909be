#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
class Texture2D;
class VideoDecoder;
class AudioTrack;

// Plays a video file on the engine's thread: frames are decoded as the node's per-frame
// update lets time pass. Like a platform video view, the picture lies over the whole
// scene: while a video is open the player puts a screen of its own at the top of its
// scene (full screen over the visible area, or over the node's own rectangle), black
// behind the picture, the picture letterboxed when the aspect ratio is kept. A tap on the
// playing video pauses it.
//
// The sound track plays through the audio player's sound stream, started, paused, resumed
// and stopped with the pictures, and held while the player is off stage; it never
// outlives the player. While the sound is heard the pictures follow its clock (frames
// are dropped or held to keep up); a file without sound, or a backend that keeps no
// clock (headless), plays the pictures on the frame clock.
//
// Events reach the listener from the player's update, on the engine's thread, and only
// while the player is on stage: what is still queued when it leaves is dropped.
class VideoPlayer : public Node {
public:
    enum class EventType { PLAYING, PAUSED, STOPPED, COMPLETED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static VideoPlayer* create();
    ~VideoPlayer() override;

    // Relative paths are looked up in the content folder. A video that is open is closed
    // (without an event).
    void setFileName(const std::string& path);
    const std::string& getFileName() const { return fileName_; }
    void setFullScreenEnabled(bool on);
    bool isFullScreenEnabled() const { return fullScreen_; }
    void setKeepAspectRatioEnabled(bool on);
    bool isKeepAspectRatioEnabled() const { return keepAspect_; }
    // A disabled player ignores taps.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setVisible(bool v) override;

    // Starts (or, when paused, resumes). A file that is missing or cannot be decoded
    // completes at once.
    void play();
    void pause();
    void resume();
    void stop();
    // Seconds from the start; before play() it sets where play() starts.
    void seekTo(float seconds);
    bool isPlaying() const { return state_ == State::PLAYING; }
    // Seconds of the video shown so far.
    double getCurrentTime() const { return clock_; }
    // One listener; a new one replaces the old.
    void addEventListener(const EventCallback& callback) { callback_ = callback; }

    // The decoded picture, nullptr while nothing is open.
    Texture2D* getFrameTexture() const { return texture_; }
    // Where the picture lies on screen, in world coordinates.
    Rect getPictureRect() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    VideoPlayer();

private:
    enum class State { IDLE, PLAYING, PAUSED, STOPPED, COMPLETED };

    bool openStream();
    void closeStream();
    void finish(EventType type, State state);
    void post(EventType type) { events_.push_back(type); }
    void advance(float dt);
    bool showNextDue(double until);
    bool seekStream(double seconds);
    void attachScreen();
    void detachScreen();
    void layoutScreen();
    Rect screenRect() const;
    void openSound(double at);
    void closeSound();
    void feedSound();
    double soundClock(float dt);

    std::string fileName_;
    bool fullScreen_ = false;
    bool keepAspect_ = true;
    bool enabled_ = true;
    State state_ = State::IDLE;
    EventCallback callback_;
    std::vector<EventType> events_;

    std::unique_ptr<VideoDecoder> decoder_;
    Texture2D* texture_ = nullptr;
    double clock_ = 0;          // seconds into the video
    double startAt_ = 0;        // where the next play() starts
    bool havePending_ = false;  // a decoded frame not yet due
    double pendingPts_ = 0;
    double lastShownPts_ = 0;
    bool inputEnded_ = false;

    std::unique_ptr<AudioTrack> sound_;
    unsigned soundId_ = 0;        // the audio player's stream, 0 for none
    bool soundEnded_ = false;     // the track is all queued
    bool soundClock_ = false;     // the pictures follow the sound
    double soundBase_ = 0;        // video time at the stream's start
    double soundFed_ = 0;         // seconds queued on the stream
    double soundHeard_ = 0;       // stream clock at the last frame
    double soundStall_ = 0;       // frame time the stream clock has not moved
    std::vector<int16_t> soundBuf_;

    LayerColor* screen_ = nullptr;  // the black backing on top of the scene; holds picture_
    Sprite* picture_ = nullptr;
    EventListenerTouchOneByOne* tapListener_ = nullptr;
};

}  // namespace engine
