#pragma once
#include <list>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/renderer/GpuBuffer.h"
#include "engine/texture/Texture2D.h"

// How a ripple's wave moves: the whole disc pulsing, rings travelling outwards, or rings
// strongest near the front.
enum RippleType { RIPPLE_TYPE_RUBBER = 0, RIPPLE_TYPE_GEL = 1, RIPPLE_TYPE_WATER = 2 };
// The window edge a reflection is mirrored in.
enum RippleChildType { RIPPLE_CHILD_LEFT = 0, RIPPLE_CHILD_TOP = 1, RIPPLE_CHILD_RIGHT = 2, RIPPLE_CHILD_BOTTOM = 3 };

// One ripple growing from its centre (node space, points) over its lifespan.
struct RippleData {
    bool parent = false;  // made by addRipple, not a reflection
    bool childCreated[4] = {false, false, false, false};
    int rippleType = RIPPLE_TYPE_RUBBER;
    engine::Vec2 center;
    engine::Vec2 centerCoordinate;  // the centre as a texture coordinate
    float radius = 0;
    float strength = 0;
    float runtime = 0;        // age, seconds
    float currentRadius = 0;  // reach as of the previous update
    float rippleCycle = 0;
    float lifespan = 0;
};

// A picture seen through a grid of 32 x 16 quads whose texture coordinates are pushed
// outwards by expanding ripples; the vertices never move. Each update rebuilds the displaced
// coordinates while a ripple lives. Drawn as one triangle strip per grid row with the sprite
// blend (premultiplied alpha).
class pgeRippleSprite : public engine::Node {
public:
    using RippleList = std::list<std::unique_ptr<RippleData>>;

    // nullptr when there is no texture.
    static pgeRippleSprite* create(const char* path);
    static pgeRippleSprite* create(engine::Texture2D* texture);
    ~pgeRippleSprite() override;

    bool initWithFile(const char* path);
    bool initWithTexture(engine::Texture2D* texture);
    // Rebuilds the grid for the quad counts and the texture.
    void tesselate();

    // A ripple at position (node space, points).
    void addRipple(const engine::Vec2& position, RippleType type, float strength);
    // The reflection of parent in one edge of the window, of twice its strength.
    void addRippleChild(RippleData* parent, RippleChildType type);
    void update(float dt) override;
    // Mirrors the rest texture coordinates vertically when the flag changes.
    void setInverse(bool inverse);
    bool isInverse() const { return inverse; }
    void clearRipples();
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    virtual engine::Texture2D* getTexture() const { return texture; }
    // A new picture: the grid is rebuilt for its size.
    virtual void setTexture(engine::Texture2D* t);
    virtual int getQuadCountX() const { return quadCountX; }
    // At least 1; the grid is rebuilt.
    virtual void setQuadCountX(int n);
    virtual int getQuadCountY() const { return quadCountY; }
    virtual void setQuadCountY(int n);
    virtual int getVerticesPrStrip() const { return verticesPrStrip; }
    virtual int getBuffSize() const { return buffSize; }
    virtual const std::vector<engine::Vec2>& getVertice() const { return vertice; }
    // Replacements must hold getBuffSize() points; false (nothing changed) otherwise.
    virtual bool setVertice(const std::vector<engine::Vec2>& v);
    virtual const std::vector<engine::Vec2>& getTextureCoordinate() const { return textureCoordinate; }
    virtual bool setTextureCoordinate(const std::vector<engine::Vec2>& v);
    virtual const std::vector<engine::Vec2>& getRippleCoordinate() const { return rippleCoordinate; }
    virtual bool setRippleCoordinate(const std::vector<engine::Vec2>& v);
    virtual const std::vector<bool>& getEdgeVertice() const { return edgeVertice; }
    virtual RippleList& getRippleList() { return rippleList; }

protected:
    pgeRippleSprite() = default;

private:
    engine::Vec2 toCoordinate(const engine::Vec2& p) const;

    bool inverse = false;
    engine::RefPtr<engine::Texture2D> texture;
    int quadCountX = 32;
    int quadCountY = 16;
    int verticesPrStrip = 0;
    int buffSize = 0;
    std::vector<engine::Vec2> vertice;
    std::vector<engine::Vec2> textureCoordinate;
    std::vector<engine::Vec2> rippleCoordinate;
    std::vector<bool> edgeVertice;
    std::vector<uint8_t> colors;  // white, 4 bytes a vertex
    RippleList rippleList;
    // The grid as the GPU keeps it: positions and colours sent again only after they change,
    // the texture coordinates once a frame for all the strips.
    engine::RefPtr<engine::GpuBuffer> positionBuffer;
    engine::RefPtr<engine::GpuBuffer> colorBuffer;
    engine::RefPtr<engine::GpuBuffer> coordinateBuffer;
    bool geometryChanged = true;
};
