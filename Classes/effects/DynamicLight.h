#pragma once
#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/RenderTexture.h"

// A square light of lightSize points around its position in which a picture, the shadow
// casters, throws shadows. The casters are drawn into an occlusion map, turned into a 1-D
// shadow map (one distance per direction) and a square is added onto the scene through the
// shadow-render program. The two maps are rebuilt at the next draw after a setting changes,
// new casters are set, or every (updateFrequency + 1)-th move.
class DynamicLight : public engine::Node {
public:
    static constexpr int kMaxLightSize = 1200;
    static constexpr int kShadowMapHeight = 16;

    static DynamicLight* create();
    ~DynamicLight() override = default;
    bool init() override;

    // The program of the two files, built once for the process and shared by every light.
    static engine::GLProgram* loadShader(const char* vertexPath, const char* fragmentPath);

    void setPosition(const engine::Vec2& position) override;
    using engine::Node::setPosition;
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    // The casters must be a sprite; anything else is refused (logged) and leaves no casters.
    void setShadowCasters(engine::Node* casters);
    // Clamped to 1 .. kMaxLightSize; a new size re-creates the three maps.
    void setLightSize(int size);
    void setSoftShadows(bool on);
    void setUpScale(float scale);
    void setAccuracy(float accuracy);
    void setAdditive(bool on);
    using engine::Node::setColor;
    void setColor(const engine::Color4B& color);
    void setUpdateFrequency(int moves) { updateFrequency = moves; }
    void setDebugDrawEnabled(bool on) { debugDrawEnabled = on; }

    int getLightSize() const { return lightSize; }
    float getFinalSize() const { return finalSize; }
    bool areMapsValid() const { return mapsValid; }
    engine::RenderTexture* getOcclusionMap() const { return occlusionMap; }
    engine::RenderTexture* getShadowMap1D() const { return shadowMap1D; }
    engine::RenderTexture* getFinalShadowMap() const { return finalShadowMap; }
    engine::Sprite* getShadowCasters() const { return shadowCasters; }
    engine::GLProgram* getShadowMapProgram() const { return shadowMapState; }
    engine::GLProgram* getShadowRenderProgram() const { return shadowRenderState; }

protected:
    DynamicLight() = default;

private:
    // The uniform values of this light, set on the shared programs right before each use.
    struct ShadowMapValues {
        float resolution[2] = {0, 0};
        float upScale = 1, accuracy = 1;
    };
    struct ShadowRenderValues {
        float resolution[2] = {0, 0};
        float softShadows = 0;
    };

    void initOcclusionMap();
    void initShadowMap1D();
    void initFinalShadowMap();
    void updateUniforms();
    void createShadowMap(engine::Renderer* renderer, const engine::AffineTransform& transform);
    void drawFinal(engine::Renderer* renderer, const engine::AffineTransform& transform);
    void debugDraw(engine::Renderer* renderer, const engine::AffineTransform& transform);
    void applyShadowMapValues() const;
    void applyShadowRenderValues() const;
    int halfSize() const { return lightSize / 2; }

    bool mapsValid = false;
    bool softShadows = true;
    bool additive = true;
    float upScale = 1;
    float finalSize = 0;
    float accuracy = 1;
    int lightSize = 256;
    engine::Color4B color = {255, 255, 255, 255};
    engine::RefPtr<engine::Sprite> shadowCasters;
    engine::RefPtr<engine::RenderTexture> occlusionMap;
    engine::RefPtr<engine::Sprite> occlusionMapSprite;
    engine::RefPtr<engine::RenderTexture> shadowMap1D;
    engine::RefPtr<engine::Sprite> shadowMap1DSprite;
    engine::RefPtr<engine::RenderTexture> finalShadowMap;
    engine::RefPtr<engine::Sprite> finalShadowMapSprite;
    engine::RefPtr<engine::GLProgram> shadowMapState;
    engine::RefPtr<engine::GLProgram> shadowRenderState;
    ShadowMapValues shadowMapValues;
    ShadowRenderValues shadowRenderValues;
    int updateFrequency = 0;
    int updateCount = 0;
    bool debugDrawEnabled = false;
};
