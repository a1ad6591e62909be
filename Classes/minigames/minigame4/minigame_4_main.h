#pragma once
#include "engine/node/Sprite.h"
#include "minigames/MinigameLayer.h"

class minigame_4_water;

// Minigame 4, the filling bottles: a belt under a tap runs 2 s and rests 2 s, bringing a new
// bottle each run; a finger held while a bottle rests under the tap fills it, and the
// fraction poured shows on it, in lowest terms once it is capped.
class minigame_4_main : public MinigameLayer<minigame_4_main> {
public:
    static constexpr const char* kName = "minigame_4_main";
    static constexpr int kNumber = 4;
    static constexpr SceneMusic kMusic = SceneMusic::Own;
    static constexpr int kWheels = 8;
    // How far from a station a resting bottle may stand and still be at it: far above the
    // rounding of its sums of belt steps, far below one frame's travel (400 / 120 points).
    static constexpr float kStationTolerance = 0.5f;

    static minigame_4_main* sharedminigame_4_main() { return liveInstance(); }

    // One belt run: a new bottle at the left, the wheels turn, stopWheel() 2 s later.
    void spinWheel();
    // The rest between runs: spinWheel() 2 s later.
    void stopWheel();
    // The falling water of colour 1 to 4 between the tap and the bottle.
    void createWaterLine(int color);
    // Closes the tap if it runs: "in" and no falling water.
    void closeTap();
    // Whether x stands at the station (the tap at w/2, the cap at w/2 + 400).
    bool atTap(float x) const { return atStation(x, size.width / 2); }
    bool atCap(float x) const { return atStation(x, size.width / 2 + 400); }

    const engine::Size& visibleSize = size;
    engine::Sprite* wheels[kWheels] = {};  // children, left to right
    int isSpinning = 0;                     // 1 while the belt runs
    minigame_4_water* tap = nullptr;        // a child
    engine::Sprite* waterLine = nullptr;    // a child while the tap flows, else null

protected:
    void startOwnMusic() override;
    void createBG() override;
    void releaseRetained() override;
    void afterChildrenRemoved() override;

private:
    friend class SceneLayer<minigame_4_main>;
    minigame_4_main() = default;
    static bool atStation(float x, float station) {
        return x > station - kStationTolerance && x < station + kStationTolerance;
    }
};
