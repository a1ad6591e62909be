#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "frame/Management.h"
#include "harness/GameHarness.h"
#include "hubs/album/HubStage.h"

// Helpers shared by game 1's tests.
namespace game1stage {

using namespace hubstage;

// Stores the dish and the level as a finished game would.
inline void setGame(int dish, int level) {
    store()->setIntegerForKey("menuIdx", dish);
    store()->setIntegerForKey("materialIdx", level);
    store()->flush();
}

inline void setBasket(std::vector<int> ids) {
    int* picked = Management::sharedManagement()->pickedFood;
    for (int i = 0; i < 5; ++i) picked[i] = i < int(ids.size()) ? ids[i] : 0;
}

inline std::vector<int> basket() {
    const int* picked = Management::sharedManagement()->pickedFood;
    return std::vector<int>(picked, picked + 5);
}

// Times of every record of kind with text, in order.
inline std::vector<double> timesOf(const GameHarness& h, const std::string& kind, const std::string& text) {
    std::vector<double> out;
    for (const engine::RunRecord& r : h.records())
        if (r.kind == kind && r.text == text) out.push_back(r.t);
    return out;
}

// The sounds played whose path begins with prefix, in order.
inline std::vector<std::string> soundsFrom(const GameHarness& h, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : h.sounds())
        if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
}

inline std::vector<std::string> foodVoices(const std::vector<int>& ids, int lang = 0) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back("snd/chef/food_" + std::to_string(id) + "_" + std::to_string(lang) + ".mp3");
    return out;
}

}  // namespace game1stage
