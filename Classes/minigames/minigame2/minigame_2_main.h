#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "minigames/MinigameLayer.h"

// Minigame 2, the chopping board: a food chosen from the shelf is chopped slice by slice on
// the board, and its slices jump onto the plate, where they stay.
class minigame_2_main : public MinigameLayer<minigame_2_main> {
public:
    static constexpr const char* kName = "minigame_2_main";
    static constexpr int kNumber = 2;

    static minigame_2_main* sharedminigame_2_main() { return liveInstance(); }

    // Puts a food on the board and locks the shelf.
    void setFood(int food);
    // One slice of `food` at `position`, waiting for the plate.
    void addSlice(const engine::Vec2& position, int food);
    void setPlateDelay();  // setPlate() 0.15 s later
    // Sends the waiting slices to random spots on the plate; frees the shelf after them.
    void setPlate();
    void resetisFood() { isFood = false; }
    void playPlateSound();
    void update(float) override {}

    const engine::Size& visibleSize = size;
    std::vector<engine::RefPtr<engine::Sprite>> slices;  // not yet sent to the plate
    bool isFood = false;                                  // a food is on the board: the shelf ignores taps
    int garlicCount = 0;
    int currentFood = 0;

protected:
    void createBG() override;
    void releaseRetained() override { slices.clear(); }

private:
    friend class SceneLayer<minigame_2_main>;
    minigame_2_main() = default;
};
