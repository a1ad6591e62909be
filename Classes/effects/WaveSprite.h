#pragma once
#include "engine/node/Sprite.h"

// A picture sprite that, once its wave is on, draws through "shader/CSEGrass.fsh" and feeds
// it the seconds since the wave started as "u_time" every frame, so the picture sways like
// grass. setWave(false) does nothing: a started wave keeps running.
class WaveSprite : public engine::Sprite {
public:
    // nullptr when the picture cannot be made into a sprite.
    static WaveSprite* create(const char* path);
    ~WaveSprite() override = default;

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated = false) override;
    using engine::Sprite::initWithTexture;
    void onEnter() override { engine::Sprite::onEnter(); }
    void onExit() override { engine::Sprite::onExit(); }

    // true: the wave program and its timer start (once; later calls change nothing).
    void setWave(bool on);
    void updateGrassTime(float dt);

    bool isWaveOn() const { return waveOn; }
    float getGrassTime() const { return grassTime; }
    float getTimeUniform() const { return timeUniform; }

protected:
    WaveSprite() = default;

private:
    float grassTime = 0;
    float timeUniform = 0;  // location of "u_time", -1 when the program lacks it
    bool waveOn = false;
};
