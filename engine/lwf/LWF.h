#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/lwf/Button.h"
#include "engine/lwf/Description.h"
#include "engine/lwf/Movie.h"

namespace engine {

// Plays the labelled segments of the movie instances of one description. Every instance
// runs on its own: playLabel starts a segment from its first frame; when the segment has
// played its length the instance stops on its last frame and the event "<label>_done" is
// raised once. Handlers of an event run in the order they were added and stay for the
// life of the LWF; a handler may play labels (the last playLabel wins), add handlers or
// destroy the LWF's owner. Time comes from exec(), which the owning LWFNode calls each frame.
class LWF {
public:
    using Handler = std::function<void(lwf::Movie*, lwf::Button*)>;
    using PlayObserver = std::function<void(const std::string& instance, const std::string& label)>;

    // Length of a label the description does not know.
    static constexpr float kDefaultLabelSeconds = 1.0f;

    LWF();
    explicit LWF(lwf::Description description);
    ~LWF();
    LWF(const LWF&) = delete;
    LWF& operator=(const LWF&) = delete;

    // Plays `label` of `instanceName` from its start. Unknown instances and labels work too
    // (an unknown label lasts kDefaultLabelSeconds).
    void playLabel(const std::string& instanceName, const std::string& label);
    // Holds the instance on its current frame; no event is raised.
    void stopMovie(const std::string& instanceName);
    void addEventHandler(const std::string& eventName, Handler handler);
    // Pauses or resumes the whole movie.
    void setPlaying(bool playing) { playing_ = playing; }
    bool isPlaying() const { return playing_; }
    // The label played last on the instance, "" when none was.
    std::string currentLabel(const std::string& instanceName) const;
    // Whether the instance is inside a segment that has not reached its end.
    bool isLabelPlaying(const std::string& instanceName) const;

    // Advances every playing instance and raises the end events that fall due. The segments
    // started during a call begin to run at the next call.
    void exec(float dt);

    const lwf::Description& description() const { return description_; }
    const Size& getSize() const { return description_.size; }
    // Picture to show: the one of the label played last when it names one, else the movie's.
    const std::string& currentPicture() const;

    // Called on every playLabel of every movie of this run (nullptr: none); it goes with the
    // engine context.
    static void setPlayObserver(PlayObserver observer);
    // Called on every playLabel of this movie, once currentPicture() is the new label's.
    void setPictureListener(std::function<void()> listener) { pictureListener_ = std::move(listener); }

private:
    struct Instance {
        lwf::Movie movie;
        double length = 0;
        double elapsed = 0;
        bool running = false;  // inside a segment
        std::string picture;
        unsigned startSerial = 0;  // exec call in which the segment was started, 0 = outside exec
    };
    Instance* find(const std::string& name) const;
    // Raises `event`; false when the LWF was destroyed by a handler.
    bool raise(const std::string& event, lwf::Movie* movie);

    lwf::Description description_;
    std::vector<std::unique_ptr<Instance>> instances_;  // stable addresses: handlers get &movie
    std::map<std::string, std::vector<std::shared_ptr<Handler>>> handlers_;
    const Instance* lastPlayed_ = nullptr;
    std::function<void()> pictureListener_;
    bool playing_ = true;
    bool inExec_ = false;
    unsigned execSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
