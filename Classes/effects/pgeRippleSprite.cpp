/*
 * Distorts a picture by shifting texture coordinates over a fixed grid. tesselate lays out the
 * grid and its rest coordinates, update starts from those and lets each live ripple shift them,
 * and draw uploads the shifted set, or the rest set when no ripple lives. The per-vertex arrays
 * share one index and one length derived from the quad counts, so a change of counts has to go
 * through tesselate. A ripple's centre is held twice: in points to measure distance, and as a
 * texture coordinate to give the direction of the shift.
 */
#include "effects/pgeRippleSprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureCache.h"

using engine::Vec2;

static_assert(sizeof(Vec2) == 8, "points are uploaded as two packed floats");

namespace {

constexpr float kRadius = 500;
constexpr float kRippleCycle = 0.25f;
constexpr float kLifespan = 3.6f;
// Every picture fills its whole texture.
constexpr float kMaxS = 1, kMaxT = 1;
constexpr double kTwoPi = 2 * M_PI;

}  // namespace

pgeRippleSprite* pgeRippleSprite::create(const char* path) {
    auto* s = new (std::nothrow) pgeRippleSprite();
    return engine::autoreleasedIf(s, s && s->initWithFile(path));
}

pgeRippleSprite* pgeRippleSprite::create(engine::Texture2D* texture) {
    auto* s = new (std::nothrow) pgeRippleSprite();
    return engine::autoreleasedIf(s, s && s->initWithTexture(texture));
}

pgeRippleSprite::~pgeRippleSprite() { clearRipples(); }

bool pgeRippleSprite::initWithFile(const char* path) {
    if (!path) return false;
    return initWithTexture(engine::TextureCache::getInstance()->addImage(path));
}

bool pgeRippleSprite::initWithTexture(engine::Texture2D* t) {
    if (!t) return false;
    texture = t;
    quadCountX = 32;
    quadCountY = 16;
    inverse = false;
    tesselate();
    scheduleUpdate();
    setContentSize(texture->getContentSize());
    return true;
}

// Node y runs up and the texture's runs down, hence the flip: in a 200 x 100 picture the point
// (50, 25) becomes (0.25, 0.75). Centres outside the picture, as reflections can have, give values
// outside 0 to 1.
Vec2 pgeRippleSprite::toCoordinate(const Vec2& p) const {
    const engine::Size size = texture ? texture->getContentSize() : engine::Size(1, 1);
    return Vec2(p.x / size.width * kMaxS, kMaxT - p.y / size.height * kMaxT);
}

// Each strip stores its own bottom and top points in alternation, so neighbouring rows repeat the
// points between them: 32 x 16 quads give 66 vertices a strip and 1056 in all. Refilling the
// arrays drops whatever the setters had put there.
void pgeRippleSprite::tesselate() {
    verticesPrStrip = (quadCountX + 1) * 2;
    buffSize = verticesPrStrip * quadCountY;
    vertice.assign(size_t(buffSize), Vec2());
    textureCoordinate.assign(size_t(buffSize), Vec2());
    rippleCoordinate.assign(size_t(buffSize), Vec2());
    edgeVertice.assign(size_t(buffSize), false);
    colors.assign(size_t(buffSize) * 4, 255);
    geometryChanged = true;
    const engine::Size size = texture ? texture->getContentSize() : engine::Size();
    size_t i = 0;
    for (int j = 0; j < quadCountY; ++j) {
        for (int k = 0; k <= quadCountX; ++k) {
            for (int l = 0; l < 2; ++l) {
                const float u = float(k) / float(quadCountX), v = float(j + l) / float(quadCountY);
                vertice[i] = Vec2(u * size.width, v * size.height);
                textureCoordinate[i] = Vec2(u * kMaxS, kMaxT - v * kMaxT);
                // Marks the outline of the picture; update skips these vertices, so the border
                // keeps its rest coordinates.
                edgeVertice[i] = k == 0 || k == quadCountX || (j == 0 && l == 0) || (j == quadCountY - 1 && l == 1);
                ++i;
            }
        }
    }
    // Already mirrored coordinates stay mirrored.
    if (inverse)
        for (Vec2& c : textureCoordinate) c.y = kMaxT - c.y;
    // A draw that comes before the next update then shows the picture at rest.
    rippleCoordinate = textureCoordinate;
}

void pgeRippleSprite::setTexture(engine::Texture2D* t) {
    if (!t || t == texture.get()) return;
    texture = t;
    setContentSize(texture->getContentSize());
    tesselate();
}

void pgeRippleSprite::setQuadCountX(int n) {
    // The lower bound also keeps tesselate from dividing by zero.
    quadCountX = std::max(1, n);
    tesselate();
}

void pgeRippleSprite::setQuadCountY(int n) {
    quadCountY = std::max(1, n);
    tesselate();
}

bool pgeRippleSprite::setVertice(const std::vector<Vec2>& v) {
    if (v.size() != size_t(buffSize)) return false;
    vertice = v;
    geometryChanged = true;
    return true;
}

// No flag is raised as for the vertices, because draw uploads coordinates on every call.
bool pgeRippleSprite::setTextureCoordinate(const std::vector<Vec2>& v) {
    if (v.size() != size_t(buffSize)) return false;
    textureCoordinate = v;
    return true;
}

// The values last until the next update with a live ripple, which starts over from the rest
// coordinates; without a ripple they are not drawn.
bool pgeRippleSprite::setRippleCoordinate(const std::vector<Vec2>& v) {
    if (v.size() != size_t(buffSize)) return false;
    rippleCoordinate = v;
    return true;
}

void pgeRippleSprite::addRipple(const Vec2& position, RippleType type, float strength) {
    auto r = std::make_unique<RippleData>();
    r->parent = true;
    r->rippleType = type;
    r->center = position;
    r->centerCoordinate = toCoordinate(position);
    r->radius = kRadius;
    r->strength = strength;
    r->rippleCycle = kRippleCycle;
    r->lifespan = kLifespan;
    rippleList.push_back(std::move(r));
}

void pgeRippleSprite::addRippleChild(RippleData* parent, RippleChildType type) {
    if (!parent || type < 0 || type > 3) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The copy takes over age and reach as well, so the reflection expands in step with its
    // parent.
    auto r = std::make_unique<RippleData>(*parent);
    r->parent = false;
    const Vec2 c = parent->center;
    switch (type) {
        case RIPPLE_CHILD_LEFT: r->center = Vec2(-c.x, c.y); break;
        case RIPPLE_CHILD_TOP: r->center = Vec2(c.x, win.height + (win.height - c.y)); break;
        // In a window 1000 wide, a centre at x = 900 is mirrored to 1000 + 100 = 1100.
        case RIPPLE_CHILD_RIGHT: r->center = Vec2(win.width + (win.width - c.x), c.y); break;
        case RIPPLE_CHILD_BOTTOM: r->center = Vec2(c.x, -c.y); break;
    }
    r->centerCoordinate = toCoordinate(r->center);
    r->strength = parent->strength * 2;
    parent->childCreated[type] = true;
    rippleList.push_back(std::move(r));
}

void pgeRippleSprite::update(float dt) {
    if (rippleList.empty()) return;
    // Starting from rest each time keeps the shifts of earlier frames from adding up.
    rippleCoordinate = textureCoordinate;
    for (auto it = rippleList.rbegin(); it != rippleList.rend();) {
        RippleData& r = **it;
        for (size_t i = 0; i < size_t(buffSize); ++i) {
            if (edgeVertice[i]) continue;
            const float d = r.center.distance(vertice[i]);
            if (!(r.currentRadius >= d)) continue;
            // This value already holds the shifts of the ripples handled before, newest first, so
            // overlapping ripples combine.
            Vec2 p = rippleCoordinate[i];
            const float toCentre = r.centerCoordinate.distance(p);
            // At the centre, or before the ripple has any reach, there is no direction to push.
            if (!(r.currentRadius > 0) || !(toCentre > 0)) continue;
            // Phase of the ring at this vertex, zero at the front. With the constants above one
            // full wave spans 500 * 0.25 / 3.6, about 34.7 points.
            const float rings = float(double(r.currentRadius - d) * kTwoPi / r.radius * r.lifespan / r.rippleCycle);
            float g;
            if (r.rippleType == RIPPLE_TYPE_RUBBER) {
                // The phase depends on age alone, so all points inside the reach swing together.
                g = std::sin(float(kTwoPi * r.runtime / r.rippleCycle));
            } else if (r.rippleType == RIPPLE_TYPE_GEL) {
                g = std::sin(rings);
            } else {
                // One wavelength divided by the distance behind the front: capped at 1 for the
                // first wavelength, then falling, so two wavelengths back a is 0.5 and the squared
                // factor 0.25. Exactly at the front the division gives infinity, which the cap
                // turns into 1.
                float a = (r.radius * r.rippleCycle / r.lifespan) / (r.currentRadius - d);
                a = std::min(a, 1.0f);
                g = a * a * std::sin(rings);
            }
            // The shift fades towards the front and with age, and reaches at most 0.1 * strength
            // in texture units. Dividing by toCentre makes the vector in the next step a pure
            // direction.
            g = g * (1 - d / r.currentRadius) * (1 - r.runtime / r.lifespan) * 0.1f * r.strength / toCentre;
            p = p + (p - r.centerCoordinate) * g;
            p.x = std::max(0.0f, std::min(kMaxS, p.x));
            p.y = std::max(0.0f, std::min(kMaxT, p.y));
            rippleCoordinate[i] = p;
        }
        // Set before the age advances, so the reach lags one update behind: a new ripple still has
        // reach 0 after its first update and first shifts anything in its third. At an age of 1.8
        // s the reach is 250 points.
        r.currentRadius = r.radius * r.runtime / r.lifespan;
        r.runtime += dt;
        // std::next(it).base() is the forward iterator to the ripple at hand; wrapping what erase
        // returns continues with the next older one.
        if (r.runtime >= r.lifespan) it = RippleList::reverse_iterator(rippleList.erase(std::next(it).base()));
        else ++it;
    }
}

void pgeRippleSprite::setInverse(bool flag) {
    // Mirroring is its own inverse, so repeating it for an unchanged flag would undo it.
    if (flag == inverse) return;
    inverse = flag;
    for (Vec2& c : textureCoordinate) c.y = kMaxT - c.y;
}

void pgeRippleSprite::clearRipples() { rippleList.clear(); }

void pgeRippleSprite::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!renderer || !texture || buffSize == 0) return;
    using engine::GpuBuffer;
    // The three buffers are made together, so testing one is enough.
    if (!positionBuffer) {
        positionBuffer = GpuBuffer::create(GpuBuffer::Kind::Vertex);
        colorBuffer = GpuBuffer::create(GpuBuffer::Kind::Vertex);
        coordinateBuffer = GpuBuffer::create(GpuBuffer::Kind::Vertex);
    }
    if (geometryChanged) {
        positionBuffer->setData(vertice.data(), vertice.size() * sizeof(Vec2), GpuBuffer::Usage::Static);
        colorBuffer->setData(colors.data(), colors.size(), GpuBuffer::Usage::Static);
        geometryChanged = false;
    }
    const std::vector<Vec2>& coords = rippleList.empty() ? textureCoordinate : rippleCoordinate;
    coordinateBuffer->setData(coords.data(), coords.size() * sizeof(Vec2), GpuBuffer::Usage::Dynamic);
    using engine::GLProgram;
    engine::DrawCommand c;
    c.primitive = engine::Primitive::TriangleStrip;
    c.addAttrib({uint8_t(GLProgram::kAttribPosition), 2, engine::AttribType::Float, false,
                 c.addStream({nullptr, 0, positionBuffer.get()}), 0, 0});
    c.addAttrib({uint8_t(GLProgram::kAttribTexCoord), 2, engine::AttribType::Float, false,
                 c.addStream({nullptr, 0, coordinateBuffer.get()}), 0, 0});
    // The built-in program tints by the vertex colour: white.
    c.addAttrib({uint8_t(GLProgram::kAttribColor), 4, engine::AttribType::UnsignedByte, true,
                 c.addStream({nullptr, 0, colorBuffer.get()}), 0, 0});
    c.textures[0] = texture.get();
    c.blend = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    c.transform = transform;
    for (int s = 0; s < quadCountY; ++s) {
        // Strips lie back to back in the buffers: with 32 columns, strip 1 starts at vertex 66.
        // Separate commands keep the end of one row from being joined to the start of the next.
        c.first = size_t(s) * size_t(verticesPrStrip);
        c.count = size_t(verticesPrStrip);
        renderer->addCommand(c);
    }
}
