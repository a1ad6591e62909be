/*
 * Draws a light whose shadows come from two small pictures. The casters are first drawn around the
 * light into the occlusion map, then a shader turns that picture into a low strip, the 1-D shadow
 * map, and a last square reads both and is blended onto the scene. Changes clear mapsValid, and
 * the next draw then rebuilds both maps; the square itself goes out at every draw. The shaders are
 * shared between lights, so each light keeps its own uniform values and sets them again before
 * use.
 */
#include "effects/DynamicLight.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/renderer/DrawCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

using engine::Vec2;

namespace {

constexpr uint32_t kGlSrcColor = 0x0300, kGlOne = 0x0001;

}  // namespace

DynamicLight* DynamicLight::create() {
    auto* l = new DynamicLight();
    return engine::autoreleasedIf(l, l->init());
}

bool DynamicLight::init() {
    if (!Node::init()) return false;
    shadowMapState = loadShader("shader/pass.vsh", "shader/shadowMap.fsh");
    shadowRenderState = loadShader("shader/pass.vsh", "shader/shadowRender.fsh");
    initOcclusionMap();
    initShadowMap1D();
    initFinalShadowMap();
    mapsValid = false;
    return true;
}

namespace {
// The lights' programs, built once a run and gone with it.
struct LightPrograms {
    std::map<std::string, engine::RefPtr<engine::GLProgram>> byFragment;
};
}  // namespace

// The cache goes by the fragment path alone, so a fragment file has to be paired with the same
// vertex file everywhere; another vertex file would be ignored once the first pair is stored. A
// program that was not stored has to be held by its caller, as init does with its RefPtr members.
engine::GLProgram* DynamicLight::loadShader(const char* vertexPath, const char* fragmentPath) {
    // A program whose files could not be read is not kept: a later call tries them again.
    auto& cache = engine::EngineContext::current().state<LightPrograms>().byFragment;
    auto it = cache.find(fragmentPath);
    if (it != cache.end()) return it->second;
    engine::GLProgram* p = engine::GLProgram::createWithFilenames(vertexPath, fragmentPath);
    if (!p->vertexSource().empty() && !p->fragmentSource().empty()) cache[fragmentPath] = p;
    return p;
}

void DynamicLight::initOcclusionMap() {
    occlusionMap = engine::RenderTexture::create(lightSize, lightSize);
    occlusionMapSprite = engine::Sprite::createWithTexture(occlusionMap->getTexture());
}

void DynamicLight::initShadowMap1D() {
    shadowMap1D = engine::RenderTexture::create(lightSize, kShadowMapHeight);
    shadowMap1DSprite = engine::Sprite::createWithTexture(shadowMap1D->getTexture());
}

void DynamicLight::initFinalShadowMap() {
    finalSize = float(lightSize) * upScale;
    // The cast drops the fraction, and the floor of 1 keeps the texture from being empty: 256 at
    // scale 1 gives 256, while at scale 0.001 int(0.256) is 0 and so becomes 1.
    const int side = std::max(1, int(finalSize));
    finalShadowMap = engine::RenderTexture::create(side, side);
    finalShadowMapSprite = engine::Sprite::createWithTexture(finalShadowMap->getTexture());
}

void DynamicLight::setShadowCasters(engine::Node* casters) {
    shadowCasters = nullptr;
    mapsValid = false;
    if (!casters) return;
    auto* sprite = dynamic_cast<engine::Sprite*>(casters);
    if (!sprite) {
        engine::log("DynamicLight: the shadow casters must be a sprite, none set");
        return;
    }
    // The light works on its own copy, since createShadowMap moves it about. The copy takes
    // texture, anchor and position as they are now; moving the original later changes no shadow
    // until the casters are set again.
    engine::Sprite* copy = engine::Sprite::createWithTexture(sprite->getTexture());
    copy->setAnchorPoint(sprite->getAnchorPoint());
    copy->setPosition(sprite->getPosition());
    shadowCasters = copy;
}

void DynamicLight::setPosition(const Vec2& position) {
    if (position == getPosition()) return;
    Node::setPosition(position);
    // With updateFrequency 2 the count goes 1, 2, 3, and the third move passes the limit, resets
    // the count and asks for new maps; with 0 every move does. Setting the same position again
    // does not count.
    if (++updateCount > updateFrequency) {
        updateCount = 0;
        mapsValid = false;
    }
}

void DynamicLight::setLightSize(int size) {
    if (size == lightSize) return;
    // Clamped before the maps are created, because all three take their size from lightSize: 5000
    // becomes 1200 and 0 becomes 1.
    lightSize = std::max(1, std::min(kMaxLightSize, size));
    initOcclusionMap();
    initShadowMap1D();
    initFinalShadowMap();
    mapsValid = false;
}

void DynamicLight::setSoftShadows(bool on) {
    if (on == softShadows) return;
    softShadows = on;
    mapsValid = false;
}

void DynamicLight::setUpScale(float scale) {
    if (scale == upScale) return;
    upScale = scale;
    mapsValid = false;
}

void DynamicLight::setAccuracy(float a) {
    if (a == accuracy) return;
    accuracy = a;
    mapsValid = false;
}

void DynamicLight::setAdditive(bool on) {
    if (on == additive) return;
    additive = on;
    mapsValid = false;
}

void DynamicLight::setColor(const engine::Color4B& c) {
    if (c == color) return;
    color = c;
    mapsValid = false;
}

void DynamicLight::updateUniforms() {
    shadowMapValues.resolution[0] = shadowMapValues.resolution[1] = float(lightSize);
    shadowMapValues.upScale = 1.0f;
    shadowMapValues.accuracy = 1.0f;
    shadowRenderValues.resolution[0] = shadowRenderValues.resolution[1] = float(lightSize);
    shadowRenderValues.softShadows = softShadows ? 1.0f : 0.0f;
}

void DynamicLight::applyShadowMapValues() const {
    if (!shadowMapState) return;
    shadowMapState->setUniform2f("resolution", shadowMapValues.resolution[0], shadowMapValues.resolution[1]);
    shadowMapState->setUniform1f("upScale", shadowMapValues.upScale);
    shadowMapState->setUniform1f("accuracy", shadowMapValues.accuracy);
    shadowMapState->setUniform1i("u_texture", 0);
}

void DynamicLight::applyShadowRenderValues() const {
    if (!shadowRenderState) return;
    shadowRenderState->setUniform2f("resolution", shadowRenderValues.resolution[0], shadowRenderValues.resolution[1]);
    shadowRenderState->setUniform1f("softShadows", shadowRenderValues.softShadows);
    shadowRenderState->setUniform1i("u_texture", 0);
    shadowRenderState->setUniform1i("u_texture2", 1);
}

void DynamicLight::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!mapsValid) {
        mapsValid = true;
        updateUniforms();
        createShadowMap(renderer, transform);
        const int h = halfSize();
        const Vec2 p = getPosition();
        finalShadowMapSprite->setColor(engine::Color3B(255, 255, 255));
        finalShadowMapSprite->setGLProgram(shadowRenderState);
        finalShadowMapSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        finalShadowMapSprite->setPosition(Vec2((float(h) - p.x) / 2, (float(h) - p.y) / 2));
        // Source colour times itself plus what is already there: a channel of 0.5 over 0.2 gives
        // 0.25 + 0.2 = 0.45, so the light can brighten the scene but not darken it.
        finalShadowMapSprite->setBlendFunc(engine::BlendFunc{kGlSrcColor, kGlOne});
    }
    drawFinal(renderer, transform);
    if (debugDrawEnabled) debugDraw(renderer, transform);
}

void DynamicLight::createShadowMap(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!shadowCasters) {
        // Nothing casts a shadow: every direction is free up to the edge (distance 1).
        occlusionMap->beginWithClear(0, 0, 0, 0);
        occlusionMap->end();
        shadowMap1D->beginWithClear(1, 1, 1, 1);
        shadowMap1D->end();
        return;
    }
    const int h = halfSize();
    const Vec2 p = getPosition();
    const Vec2 anchor = shadowCasters->getAnchorPoint(), at = shadowCasters->getPosition();
    occlusionMap->beginWithClear(0, 0, 0, 0);
    // Moves the casters so that the light sits at the middle of the map. With lightSize 256 and
    // the light at x 300, a caster at x 350 goes to 350 - (300 - 128) = 178, still 50 to the right
    // of the centre at 128.
    shadowCasters->setPosition(Vec2(at.x - (p.x - float(h)), at.y - (p.y - float(h))));
    shadowCasters->visit(renderer, engine::AffineTransform::IDENTITY);
    occlusionMap->end();
    // Put back, or every rebuild would start from the shifted place and the shadows would drift.
    shadowCasters->setAnchorPoint(anchor);
    shadowCasters->setPosition(at);

    occlusionMapSprite->setFlippedY(true);
    occlusionMapSprite->setAnchorPoint(Vec2(0, 0));
    // The incoming transform carries the light's own position; subtracting it here brings the
    // picture's corner back to the map's origin.
    occlusionMapSprite->setPosition(Vec2(-p.x, -p.y));
    occlusionMapSprite->setGLProgram(shadowMapState);
    applyShadowMapValues();
    shadowMap1D->beginWithClear(0, 0, 0, 0);
    occlusionMapSprite->visit(renderer, transform);
    shadowMap1D->end();
}

void DynamicLight::drawFinal(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!renderer || !shadowRenderState) return;
    // The final square reads both maps: the occlusion map on unit 0, the 1-D map on unit 1,
    // with texture coordinates running up and right as the maps were drawn.
    applyShadowRenderValues();
    // The corners go through the sprite's and the light's transforms here, so the vertices are
    // sent out already placed.
    const engine::AffineTransform m = finalShadowMapSprite->getNodeToParentTransform().concat(transform);
    const engine::Size size = finalShadowMapSprite->getContentSize();
    const engine::Color3B tint = finalShadowMapSprite->getColor();
    engine::Quad q;
    auto corner = [&](engine::V2F_C4B_T2F& v, float x, float y, float u, float t) {
        const Vec2 w = m.apply(Vec2(x, y));
        v.x = w.x;
        v.y = w.y;
        v.u = u;
        v.v = t;
        v.r = tint.r;
        v.g = tint.g;
        v.b = tint.b;
        v.a = 255;
    };
    corner(q.bl, 0, 0, 0, 0);
    corner(q.br, size.width, 0, 1, 0);
    corner(q.tl, 0, size.height, 0, 1);
    corner(q.tr, size.width, size.height, 1, 1);
    // A strip builds the triangles bl, br, tl and br, tl, tr, which together fill the square;
    // going round the edge instead would leave part of it uncovered.
    const engine::V2F_C4B_T2F strip[4] = {q.bl, q.br, q.tl, q.tr};
    using engine::GLProgram;
    engine::DrawCommand c;
    c.primitive = engine::Primitive::TriangleStrip;
    const uint8_t s = c.addStream({strip, sizeof(strip), nullptr});
    const auto stride = uint16_t(sizeof(engine::V2F_C4B_T2F));
    // Offsets follow the vertex layout: two floats of position take bytes 0 to 7, four colour
    // bytes 8 to 11, and the texture coordinate starts at 12. Colour is normalised, so 255 reaches
    // the shader as 1.0.
    c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, engine::AttribType::Float, false, s, stride, 0});
    c.addAttrib({uint8_t(GLProgram::kAttribColor), 4, engine::AttribType::UnsignedByte, true, s, stride, 8});
    c.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, engine::AttribType::Float, false, s, stride, 12});
    c.count = 4;
    c.textures[0] = occlusionMap->getTexture();
    c.textures[1] = shadowMap1D->getTexture();
    c.program = shadowRenderState;
    c.blend = finalShadowMapSprite->getBlendFunc();
    renderer->addCommand(c);
}

void DynamicLight::debugDraw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const int h = halfSize();
    const Vec2 p = getPosition();
    occlusionMap->getSprite()->setColor(engine::Color3B(255, 0, 0));
    occlusionMap->setAnchorPoint(Vec2(0, 0));
    // Subtracting p keeps the picture at one place on the screen while the light moves.
    occlusionMap->setPosition(Vec2(win.width - float(h) - p.x, win.height - float(h) - p.y));
    occlusionMap->visit(renderer, transform);
    // The red is for this picture only; white gives the sprite its plain colours back.
    occlusionMap->getSprite()->setColor(engine::Color3B(255, 255, 255));
    shadowMap1D->setAnchorPoint(Vec2(0, 0));
    shadowMap1D->setPosition(Vec2(win.width - float(h) - p.x, win.height - float(lightSize) - 15 - p.y));
    shadowMap1D->visit(renderer, transform);
}
