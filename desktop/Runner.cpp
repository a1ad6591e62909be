#include "Runner.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/director/Director.h"
#include "engine/event/Event.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"
#include "frame/GameApp.h"
#include "frame/LocalDate.h"

using namespace engine;

namespace {
void makeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
}

std::string defaultContent() {
#ifdef PEMO_DEFAULT_CONTENT_DIR
    return PEMO_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}

// Feeds the script's steps that are due; false once it asks to quit.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const std::vector<ScriptStep>& s) : steps_(s) {}
    bool apply(double now) {
        while (next_ < steps_.size() && steps_[next_].at <= now + 1e-6) {
            const ScriptStep& s = steps_[next_++];
            InputQueue* q = InputQueue::getInstance();
            switch (s.kind) {
                case ScriptStep::DOWN: q->touchBegan(s.id, Vec2(s.x, s.y)); break;
                case ScriptStep::MOVE: q->touchMoved(s.id, Vec2(s.x, s.y)); break;
                case ScriptStep::UP: q->touchEnded(s.id, Vec2(s.x, s.y)); break;
                case ScriptStep::KEY_BACK:
                    q->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
                    q->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
                    break;
                case ScriptStep::BACKGROUND: Platform::getInstance()->toBackground(); break;
                case ScriptStep::FOREGROUND: Platform::getInstance()->toForeground(); break;
                case ScriptStep::QUIT: return false;
                case ScriptStep::SCREENSHOT:
                    fprintf(stderr, "pemo: screenshots need the drawing backend (%s not written)\n", s.file.c_str());
                    break;
            }
        }
        return true;
    }

private:
    const std::vector<ScriptStep>& steps_;
    size_t next_ = 0;
};
}  // namespace

int runGame(const Options& opts, const std::vector<ScriptStep>& script) {
    if (!opts.date.empty()) {
        time_t t;
        if (LocalDate::parse(opts.date.c_str(), t)) LocalDate::setFixedTime(t);
    }
    if (opts.hasSeed) GameApp::setSeed(opts.seed);
    std::string data = dataFolder(opts);
    makeDirs(data);

    PlatformOptions po;
    po.width = float(opts.width);
    po.height = float(opts.height);
    po.lang = opts.lang;
    po.settingsFile = data + "/settings";
    po.contentDir = opts.contentDir.empty() ? defaultContent() : opts.contentDir;
    po.writableDir = data + "/files";
    po.trace = opts.trace;
    Platform* platform = Platform::getInstance();
    platform->init(po);
    platform->launch();

    ScriptPlayer player(script);
    Director* d = Director::getInstance();
    while (!d->hasEnded()) {
        if (opts.seconds >= 0 && platform->time() + 1e-9 >= opts.seconds) break;
        if (!player.apply(platform->time())) break;
        platform->frame();
    }
    platform->setTrace(false);  // the tear-down below is not part of the run
    Platform::shutdown();
    return 0;
}
