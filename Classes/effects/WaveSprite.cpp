#include "effects/WaveSprite.h"

#include <new>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/renderer/GLProgram.h"

namespace {

// The sprites' position-texture-colour vertex stage.
const char* kSpriteVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kGrassShader = "shader/CSEGrass.fsh";

}  // namespace

WaveSprite* WaveSprite::create(const char* path) {
    auto* s = new (std::nothrow) WaveSprite();
    if (s && path && s->initWithFile(path)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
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
    if (!on || waveOn) return;
    std::string fsh;
    if (!engine::FileUtils::getInstance()->getContents(kGrassShader, fsh)) engine::logMissingOnce(kGrassShader);
    // Linked with position, colour and texture coordinate at 0, 1 and 2: a colour left to the
    // linker could move and be read as black.
    engine::GLProgram* program = engine::GLProgram::createWithSources(kSpriteVertexShader, fsh);
    setGLProgram(program);
    timeUniform = float(program->getUniformLocation("u_time"));
    schedule(&WaveSprite::updateGrassTime);
    waveOn = true;
}

void WaveSprite::updateGrassTime(float dt) {
    grassTime += dt;
    if (waveOn && getGLProgram()) getGLProgram()->setUniform1f("u_time", grassTime);
}
