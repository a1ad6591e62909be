#pragma once
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "frame/TempDir.h"
#include "games/game4/game4_complete.h"
#include "games/game4/game4_intro.h"
#include "games/game4/game4_main.h"
#include "hubs/album/HubStage.h"

// Helpers shared by game 4's tests.
namespace game4stage {

using namespace hubstage;

inline game4_main* deco() { return game4_main::sharedgame4_main(); }

inline game4_complete* complete(GameHarness& h) { return dynamic_cast<game4_complete*>(h.layer()); }

// The arrows, the tabs and the top-right button of a scene of width w (height 768).
inline engine::Vec2 arrow(float w, bool left) { return left ? engine::Vec2(100, 384) : engine::Vec2(w - 100, 384); }
inline engine::Vec2 tab(float w, int k) { return engine::Vec2(w / 2 - 300 + 200 * k, 768 - 90); }
inline engine::Vec2 topRight(float w) { return engine::Vec2(w - 50, 768 - 50); }

inline void tapAt(GameHarness& h, const engine::Vec2& p) { h.tap(p.x, p.y); }

// The writable folder of the test: a fresh directory, removed afterwards.
class PhotoFolder {
public:
    PhotoFolder() { engine::FileUtils::getInstance()->setWritablePath(dir.path()); }
    ~PhotoFolder() { engine::FileUtils::getInstance()->setWritablePath(""); }
    std::string file(const std::string& name) const { return dir.file(name); }
    const std::string& path() const { return dir.path(); }
    // Names of the files in the folder, sorted.
    std::vector<std::string> files() const;

private:
    TempDir dir;
};

inline std::vector<std::string> PhotoFolder::files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace game4stage
