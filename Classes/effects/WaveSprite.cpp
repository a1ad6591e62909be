/*
 * Draws a picture through a second shader program that is fed a running clock. Creation leaves the
 * plain sprite drawing in place; turning the wave on swaps the program and schedules a per-frame
 * callback, which adds up the time and uploads it.
 */
#include "effects/WaveSprite.h"
#include "engine/renderer/SpriteShader.h"

#include <new>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/renderer/GLProgram.h"

namespace {

const char* kGrassShader = "shader/CSEGrass.fsh";

}  // namespace

WaveSprite* WaveSprite::create(const char* path) {
    auto* s = new (std::nothrow) WaveSprite();
    return engine::autoreleasedIf(s, s && path && s->initWithFile(path));
}

bool WaveSprite::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!engine::Sprite::initWithTexture(texture, rect, rotated)) return false;
    waveOn = false;
    grassTime = 0;
    timeUniform = 0;
    setWave(false);
    return true;
}

void WaveSprite::setWave(bool on) {
    // waveOn works as a latch: without it a second call would build another program and schedule
    // the timer again.
    if (!on || waveOn) return;
    std::string fsh;
    if (!engine::FileUtils::getInstance()->getContents(kGrassShader, fsh)) engine::logMissingOnce(kGrassShader);
    // Linked with position, colour and texture coordinate at 0, 1 and 2: a colour left to the
    // linker could move and be read as black.
    engine::GLProgram* program = engine::GLProgram::createWithSources(engine::kSpriteVertexShader, fsh);
    setGLProgram(program);
    timeUniform = float(program->getUniformLocation("u_time"));
    schedule(&WaveSprite::updateGrassTime);
    waveOn = true;
}

void WaveSprite::updateGrassTime(float dt) {
    // Frame times add up in seconds: three frames of 0.02 upload 0.02, 0.04 and 0.06.
    grassTime += dt;
    if (waveOn && getGLProgram()) getGLProgram()->setUniform1f("u_time", grassTime);
}
