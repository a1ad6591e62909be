#pragma once
#include "engine/ui/Label.h"
#include "frame/ActorSprite.h"

// A bottle on the belt. It takes one 400-point step each time the belt runs, fills while a
// finger is held as it rests under the tap, shows the tenths poured as it leaves the tap,
// gets its cap and the fraction in lowest terms at the next station, and goes once past
// the right edge. Every bottle hears every touch; only the one under the tap claims it.
class minigame_4_bottle : public ActorSprite {
public:
    static minigame_4_bottle* gameWithName(const char* path) { return build<minigame_4_bottle>(path); }
    bool createWithName(const char* path);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A pour whose finger the platform took away ends as if the finger had lifted.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override { onTouchEnded(touch, event); }
    void update(float dt) override;
    // The fraction in lowest terms (a full bottle: "1").
    void setNum();
    void playChop();

    int pourState = 0;                   // 100 once a touch this bottle claimed has ended
    engine::Label* numLabel = nullptr;   // children; the numerator, later the whole "1"
    engine::Label* denLabel = nullptr;
    engine::Sprite* waterSprite = nullptr;  // its vertical scale is the fill, 0 to 1
    engine::Sprite* capSprite = nullptr;
    bool isPouring = false;  // the finger holding this bottle's pour is down
    int waterColor = 0;      // 1 to 4
    engine::Sprite* barSprite = nullptr;
    int num = 0;  // tenths poured, 1 to 10 once it left the tap with water

private:
    void showTenths();
    engine::Label* addLabel(float size, float y);
};
