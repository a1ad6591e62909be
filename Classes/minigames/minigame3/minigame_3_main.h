#pragma once
#include <vector>

#include "engine/lwf/LWFNode.h"
#include "engine/node/Sprite.h"
#include "minigames/MinigameLayer.h"

class minigame_3_obj;

// Minigame 3, the washing dishes: a dirty plate slides in, the child rubs it clean, it
// shines and lands on the stack; one to three instrument stems play every 3.2 s while a
// plate is dirty, one more for each cleaned plate (after three, one again).
class minigame_3_main : public MinigameLayer<minigame_3_main> {
public:
    static constexpr const char* kName = "minigame_3_main";
    static constexpr int kNumber = 3;
    static constexpr SceneMusic kMusic = SceneMusic::Own;
    static constexpr bool kMusicFirst = true;
    static constexpr const char* kStartVoice = "snd/suchef/suchef_minigame3_0_%d.mp3";
    static constexpr bool kStopEffectsOnClose = true;

    static minigame_3_main* sharedminigame_3_main() { return liveInstance(); }

    // A new dirty plate slides in; its first check 3.2 s later.
    void createPlate();
    // Every 3.2 s while the plate is dirty: a clean plate goes to its show, else the stems again.
    void checkClear();
    // The clean plate's shine, face and praise; the next plate 2 s later, the stack at 1.5 s.
    void setShine();
    // One more plate on the stack; the fifth clears it 0.3 s later.
    void addPlate();
    void resetPlate();
    void resetPlateSound();

    const engine::Size& visibleSize = size;
    engine::LWFNode* water = nullptr;    // a child
    bool isClean = false;                // the current plate was cleaned and not yet replaced
    minigame_3_obj* plate = nullptr;     // the dirty plate, a child; null between plates
    int level = 0;                       // stems playing, 1 to 3
    int stackCount = 0;                  // plates on the stack, 0 to 4
    std::vector<engine::Sprite*> stack;  // the stacked plates (children), oldest first

protected:
    void initState() override {
        isClean = true;
        level = 1;
    }
    void startOwnMusic() override;
    void createBG() override;
    bool setup() override;
    void releaseRetained() override;

private:
    friend class SceneLayer<minigame_3_main>;
    minigame_3_main() = default;
    void playStems() const;
};
