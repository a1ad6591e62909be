#pragma once
#include <random>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/node/Node.h"

namespace engine {

class Texture2D;
struct PlistValue;

// A particle emitter read from an emitter plist (the usual keys: maxParticles, duration,
// emitterType, angle, speed, gravityx/y, radial and tangential acceleration, particleLifespan,
// start/finish sizes and colours, rotation, radius-mode keys, each with its variance; blend
// factors; textureFileName or textureImageData). It emits from its per-frame update, so only
// while it is on stage, and draws every particle as one quad of its texture (one batch).
//
// Particles move in the system's own units relative to where they were emitted: FREE keeps
// them where they were born in the world when the system moves, RELATIVE keeps them where
// they were born in the parent, GROUPED moves them with the system.
class ParticleSystemQuad : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    enum class Mode { GRAVITY, RADIUS };
    static constexpr float DURATION_INFINITY = -1;

    // Autoreleased; never null. A missing or unreadable file is logged once and gives an
    // empty system that has finished at once.
    static ParticleSystemQuad* create(const std::string& plistPath);
    ~ParticleSystemQuad() override;

    // Systems created afterwards in this run draw their random numbers from this seed (tests);
    // it goes with the engine context.
    static void setSeed(unsigned seed);
    // Back to a fresh random seed per system.
    static void clearSeed();

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    // Stops emitting; the live particles play out.
    void stopSystem();
    // Drops every particle and emits again from the start.
    void resetSystem();
    // Still emitting (its duration has not run out and it was not stopped).
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(particles_.size()); }
    int getTotalParticles() const { return totalParticles_; }
    // Once it has stopped and its last particle is gone, the system removes itself from its parent.
    void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    Mode getEmitterMode() const { return mode_; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    // Particles per second.
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getLife() const { return life_; }
    float getLifeVar() const { return lifeVar_; }
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    // Blend factors as written in the file. With a premultiplied texture a GL_SRC_ALPHA source
    // is drawn as GL_ONE with premultiplied colours, which gives the same picture.
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const std::string& getPlistPath() const { return plistPath_; }

protected:
    ParticleSystemQuad();

private:
    struct Particle {
        Vec2 pos;          // relative to `origin`, in the system's units
        Vec2 start;        // where it was emitted, relative to `origin`
        Vec2 origin;       // FREE: world point of the system at emission; RELATIVE: parent point
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float life = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    void initWithFile(const std::string& plistPath);
    void readConfig(const PlistValue& dict, const std::string& dir);
    void loadTexture(const PlistValue& dict, const std::string& dir);
    void addParticle();
    bool finished() const { return !active_ && particles_.empty(); }
    float randomMinus1To1();

    std::string plistPath_;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    Texture2D* texture_ = nullptr;
    BlendFunc blend_ = BlendFunc::ADDITIVE;
    PositionType positionType_ = PositionType::FREE;
    Mode mode_ = Mode::GRAVITY;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;

    int totalParticles_ = 0;
    float duration_ = DURATION_INFINITY;
    float emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    Vec2 posVar_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_ = Color4F(0, 0, 0, 0), endColor_, endColorVar_ = Color4F(0, 0, 0, 0);
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    // gravity mode
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    // radius mode
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
};

}  // namespace engine
