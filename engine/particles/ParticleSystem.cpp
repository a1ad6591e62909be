/*
 * Loads an emitter's settings from a plist, then simulates and draws its particles. Creation runs
 * once through initWithFile(), readConfig() and loadTexture(); from then on update() and draw()
 * work from the stored settings and share particles_, a pool in no particular order. Each update
 * first emits through addParticle(), then ages and moves the whole pool, so a new particle takes
 * its first step in the frame it is born. active_ gates emission only: live particles keep moving
 * after it turns false, and the system counts as finished once the pool is empty too.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NumberRange.h"
#include "engine/base/Plist.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// The two source factors draw() tests for; they decide whether vertex colours are multiplied by
// alpha.
constexpr uint32_t kGlOne = 0x0001;
constexpr uint32_t kGlSrcAlpha = 0x0302;
// More than any emitter of ours needs; a larger count in a file is read as this.
constexpr int kMaxParticles = 10000;

// `set` tells a chosen seed of 0 apart from no seed at all.
struct SeedSetting {
    bool set = false;
    unsigned value = 0;
};

// Set for a run (tests); goes with the engine context.
SeedSetting& seedSetting() { return EngineContext::current().state<SeedSetting>(); }

float radians(float degrees) { return degrees * kPi / 180.0f; }

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// The linear part of a transform (scale, rotation), applied to a vector.
Vec2 applyLinear(const AffineTransform& t, const Vec2& v) { return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y}; }

}  // namespace

void ParticleSystemQuad::setSeed(unsigned seed) { seedSetting() = {true, seed}; }

void ParticleSystemQuad::clearSeed() { seedSetting() = {}; }

ParticleSystemQuad::ParticleSystemQuad() {
    const SeedSetting& s = seedSetting();
    // Each system has its own generator, so under a fixed seed every new system starts the same
    // number sequence, however many others are running.
    rng_.seed(s.set ? s.value : std::random_device{}());
    anchor_ = Vec2(0.5f, 0.5f);
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (texture_) texture_->release();
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistPath) {
    auto* p = new ParticleSystemQuad();
    p->initWithFile(plistPath);
    p->autorelease();
    return p;
}

void ParticleSystemQuad::initWithFile(const std::string& plistPath) {
    plistPath_ = plistPath;
    PlistValue root;
    if (!loadPlist(plistPath, root) || root.type != PlistValue::Type::Dict) {
        logMissingOnce(plistPath);
        // No particles and not active means finished() holds at once. resetSystem() cannot revive
        // such a system, because it activates only when the total is above 0.
        totalParticles_ = 0;
        duration_ = 0;
        active_ = false;
        return;
    }
    const size_t slash = plistPath.find_last_of('/');
    // The directory keeps its trailing slash so a file name can be appended directly:
    // "fx/fire.plist" gives "fx/", a bare "fire.plist" gives an empty string.
    readConfig(root, slash == std::string::npos ? std::string() : plistPath.substr(0, slash + 1));
}

void ParticleSystemQuad::readConfig(const PlistValue& d, const std::string& dir) {
    // every value finite (else its default), so a damaged file cannot stall or blow up the update
    auto num = [&](const char* key, float fallback = 0) {
        const PlistValue* v = d.find(key);
        const float f = v ? v->asFloat() : fallback;
        return std::isfinite(f) ? f : fallback;
    };
    auto colour = [&](const std::string& prefix) {
        return Color4F(num((prefix + "Red").c_str()), num((prefix + "Green").c_str()), num((prefix + "Blue").c_str()),
                       num((prefix + "Alpha").c_str()));
    };
    auto factor = [&](const char* key, uint32_t fallback) {
        const PlistValue* v = d.find(key);
        uint32_t f = fallback;
        // The fallback is put back on failure, so the result does not depend on what a failed
        // conversion leaves in f.
        if (v && !toIntInRange<uint32_t>(v->asDouble(), 0, 0xFFFF, f)) f = fallback;
        return f;
    };
    {
        const PlistValue* v = d.find("maxParticles");
        // Without the key the total is 0, which leaves update() no room to emit. The upper bound
        // also limits the memory reserved below.
        totalParticles_ = v ? clampToInt(v->asDouble(), 0, kMaxParticles) : 0;
    }
    duration_ = num("duration", DURATION_INFINITY);
    // update() compares with DURATION_INFINITY exactly, so every negative duration is folded into
    // that one value.
    if (duration_ < 0) duration_ = DURATION_INFINITY;
    life_ = std::max(0.0f, num("particleLifespan"));
    lifeVar_ = num("particleLifespanVariance");
    emissionRate_ = num("emissionRate");
    // Without a usable rate, one is chosen that emits the full count over one lifespan: 100
    // particles living 2 seconds give 50 per second.
    if (emissionRate_ <= 0) emissionRate_ = life_ > 0 ? float(totalParticles_) / life_ : float(totalParticles_) * 60;
    // Dividing by a minute lifespan can overflow to infinity, which would make the emission
    // interval in update() zero.
    if (!std::isfinite(emissionRate_)) emissionRate_ = float(totalParticles_) * 60;
    angle_ = num("angle");
    angleVar_ = num("angleVariance");
    posVar_ = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
    startSize_ = num("startParticleSize");
    startSizeVar_ = num("startParticleSizeVariance");
    // A negative finish size means "keep the start size"; addParticle() tests for it, so a missing
    // key gives particles of constant size.
    endSize_ = num("finishParticleSize", -1);
    endSizeVar_ = num("finishParticleSizeVariance");
    startColor_ = colour("startColor");
    startColorVar_ = colour("startColorVariance");
    endColor_ = colour("finishColor");
    endColorVar_ = colour("finishColorVariance");
    startSpin_ = num("rotationStart");
    startSpinVar_ = num("rotationStartVariance");
    endSpin_ = num("rotationEnd");
    endSpinVar_ = num("rotationEndVariance");

    // The fraction is dropped before comparing, so 1.5 still selects radius mode; any value that
    // does not truncate to 1 selects gravity mode.
    mode_ = std::trunc(num("emitterType")) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    gravity_ = Vec2(num("gravityx"), num("gravityy"));
    speed_ = num("speed");
    speedVar_ = num("speedVariance");
    radialAccel_ = num("radialAcceleration");
    radialAccelVar_ = num("radialAccelVariance");
    tangentialAccel_ = num("tangentialAcceleration");
    tangentialAccelVar_ = num("tangentialAccelVariance");
    if (const PlistValue* v = d.find("rotationIsDir")) rotationIsDir_ = v->asBool();
    // maxRadius is the radius at birth and minRadius the one at death, so particles move inward
    // when the maximum is the larger. Nothing here enforces that order.
    startRadius_ = num("maxRadius");
    startRadiusVar_ = num("maxRadiusVariance");
    endRadius_ = num("minRadius");
    endRadiusVar_ = num("minRadiusVariance");
    rotatePerSecond_ = num("rotatePerSecond");
    rotatePerSecondVar_ = num("rotatePerSecondVariance");

    blend_.src = factor("blendFuncSource", BlendFunc::ADDITIVE.src);
    blend_.dst = factor("blendFuncDestination", BlendFunc::ADDITIVE.dst);
    particles_.reserve(size_t(totalParticles_));
    loadTexture(d, dir);
}

// Tries the named file first, then the picture embedded in the plist, and last the named file
// again although it was not found. With neither a name nor a usable picture the texture is left
// unset.
void ParticleSystemQuad::loadTexture(const PlistValue& d, const std::string& dir) {
    const PlistValue* nameValue = d.find("textureFileName");
    const std::string name = nameValue ? nameValue->asString() : std::string();
    // the name as given, else beside the plist
    std::string file;
    if (!name.empty()) {
        file = name;
        // Only a bare file name is looked for beside the plist; a name containing a slash is used
        // as given.
        if (!FileUtils::getInstance()->isFileExist(file) && name.find('/') == std::string::npos) file = dir + name;
        if (FileUtils::getInstance()->isFileExist(file)) {
            setTexture(TextureCache::getInstance()->addImage(file));
            return;
        }
    }
    if (const PlistValue* data = d.find("textureImageData")) {
        std::vector<uint8_t> packed = data->data;
        if (data->type == PlistValue::Type::String) {
            std::string text;
            // Base64 text in a plist is usually wrapped and indented, so whitespace is dropped
            // first. The cast matters because isspace is undefined for negative char values.
            for (char c : data->str)
                if (!std::isspace(static_cast<unsigned char>(c))) text += c;
            packed.clear();
            base64Decode(text, packed);
        }
        std::vector<uint8_t> png;
        if (!gunzip(packed, png)) png = packed;  // plain PNG bytes
        Image img;
        if (img.loadMemory(png.data(), png.size())) {
            if (Texture2D* t = Texture2D::createWithImage(img, plistPath_ + "#textureImageData")) {
                setTexture(t);
                t->release();  // setTexture took its own reference
                return;
            }
        }
        log("ParticleSystemQuad: %s: textureImageData is not a picture", plistPath_.c_str());
    }
    if (!file.empty()) setTexture(TextureCache::getInstance()->addImage(file));  // placeholder, logged
}

// Holds one reference to the current texture, released on replacement or in the destructor. Null
// drops the texture; setting the same one again changes nothing.
void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Every call advances rng_, so adding, removing or moving a call in addParticle() changes what a
// given seed produces.
float ParticleSystemQuad::randomMinus1To1() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_); }

void ParticleSystemQuad::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// The generator is not reseeded, so a second run continues the random sequence and does not replay
// the first.
void ParticleSystemQuad::resetSystem() {
    active_ = totalParticles_ > 0;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Picks start and end values at random within their variances and stores the difference as a rate
// per second, so update() only has to add rate times dt.
void ParticleSystemQuad::addParticle() {
    const float life = life_ + lifeVar_ * randomMinus1To1();
    // The rates below divide by life, so it must be positive. update() still spends an emission
    // interval on a particle skipped here.
    if (life <= 0) return;
    Particle p;
    p.life = life;
    p.start = Vec2(posVar_.x * randomMinus1To1(), posVar_.y * randomMinus1To1());
    p.pos = p.start;
    // Records where the system is now, so later moves do not drag the particle along. GROUPED
    // needs no origin, as draw() applies the current transform.
    if (positionType_ == PositionType::FREE) p.origin = getNodeToWorldTransform().apply(Vec2());
    else if (positionType_ == PositionType::RELATIVE) p.origin = position_;

    auto vary = [&](const Color4F& base, const Color4F& var) {
        return Color4F(clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
                       clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1()));
    };
    p.color = vary(startColor_, startColorVar_);
    const Color4F end = vary(endColor_, endColorVar_);
    p.deltaColor = Color4F((end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                           (end.a - p.color.a) / life);

    p.size = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    // With no end size the rate becomes 0. Otherwise, going from 32 to 8 over 2 seconds gives -12
    // per second.
    const float endSize = endSize_ < 0 ? p.size : std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
    p.deltaSize = (endSize - p.size) / life;

    p.rotation = startSpin_ + startSpinVar_ * randomMinus1To1();
    p.deltaRotation = (endSpin_ + endSpinVar_ * randomMinus1To1() - p.rotation) / life;

    const float a = radians(angle_ + angleVar_ * randomMinus1To1());
    if (mode_ == Mode::GRAVITY) {
        const float speed = speed_ + speedVar_ * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
        // Negated because atan2 counts counterclockwise while rotation is clockwise: flying
        // straight up gives -90. This replaces the start spin at birth only; update() does not
        // realign it when the direction changes.
        if (rotationIsDir_) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.0f / kPi;
    } else {
        p.radius = startRadius_ + startRadiusVar_ * randomMinus1To1();
        const float endRadius = endRadius_ + endRadiusVar_ * randomMinus1To1();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = a;
        // Holds radians per second despite its name, matching p.angle, so update() adds it without
        // converting.
        p.degreesPerSecond = radians(rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1());
        p.pos = p.start + Vec2(std::cos(a), std::sin(a)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    if (active_) {
        if (emissionRate_ > 0) {
            const float interval = 1.0f / emissionRate_;
            // The emission clock stands still while the pool is full, so no backlog builds up. At
            // 20 per second the interval is 0.05, and a dt of 0.12 emits two particles and carries
            // 0.02 over.
            if (int(particles_.size()) < totalParticles_) emitCounter_ += dt;
            // the tolerance keeps a rate equal to the frame rate from losing a particle to rounding;
            // at most the free room is tried in one update (a particle of no life is not added)
            const int room = totalParticles_ - int(particles_.size());
            for (int tries = 0; tries < room && emitCounter_ >= interval * 0.999f; ++tries) {
                addParticle();
                emitCounter_ -= interval;
            }
            // When the pool is full or the tries ran out, at most one interval is kept, so freed
            // room is not filled by a sudden burst.
            if (int(particles_.size()) >= totalParticles_ || emitCounter_ >= interval)
                emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // Checked after emitting, so even a duration of 0 gets one update of emission.
        if (duration_ != DURATION_INFINITY && elapsed_ >= duration_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // Fills the gap with the last particle instead of shifting the rest. The index stays
            // put so the moved particle is still aged in this pass; p must not be used after
            // pop_back().
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            Vec2 radial = p.pos;
            const float len = radial.length();
            // The direction is measured from the system's origin, not the particle's start.
            // Exactly at the centre there is none, so both accelerations drop out and a division
            // by zero is avoided.
            radial = len > 0 ? radial / len : Vec2();
            const Vec2 tangential(-radial.y, radial.x);
            // Velocity is updated before position, so the new velocity already counts in this
            // step; swapping the two lines would alter every path.
            p.dir += (radial * p.radialAccel + tangential * p.tangentialAccel + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Recomputed from the start point each time, so position follows angle and radius
            // exactly and gathers no error of its own.
            p.pos = p.start + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Runs after ageing, so the system leaves in the same update in which its last particle dies.
    if (autoRemoveOnFinish_ && finished() && parent_) {
        // nothing of this object is touched after the parent lets it go
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const AffineTransform& t) {
    if (particles_.empty()) return;
    BlendFunc blend = blend_;
    // Changes a local copy, so getBlendFunc() still returns the factors that were set.
    if (texture_ && texture_->hasPremultipliedAlpha() && blend.src == kGlSrcAlpha) blend.src = kGlOne;
    // Holds for any GL_ONE source, swapped in above or set that way. Such a source ignores alpha
    // when blending, so particles fade only if their colour is multiplied by it.
    const bool premultiply = blend.src == kGlOne;

    // where a particle's origin is drawn
    AffineTransform parentToWorld;
    // Goes from the parent's space into the node's, then through t, which cancels the node's own
    // current placement.
    if (positionType_ == PositionType::RELATIVE) parentToWorld = getNodeToParentTransform().inverse().concat(t);
    const float opacity = displayedOpacity_ / 255.0f;

    for (const Particle& p : particles_) {
        Vec2 base;
        bool local = false;
        switch (positionType_) {
            case PositionType::FREE: base = p.origin; break;
            case PositionType::RELATIVE: base = parentToWorld.apply(p.origin); break;
            case PositionType::GROUPED: local = true; break;
        }
        const float half = p.size / 2;
        const float r = radians(p.rotation);  // clockwise, as node rotation
        const float cs = std::cos(r), sn = std::sin(r);
        auto corner = [&](float x, float y) {
            // A clockwise turn with y pointing up: at 90 degrees the offset (1, 0) becomes (0,
            // -1).
            const Vec2 offset(x * cs + y * sn, -x * sn + y * cs);
            const Vec2 local_ = p.pos + offset;
            // base already holds the translation, so only scale and rotation of t are applied. For
            // an unscaled system that emitted at (100, 0) and moved to (150, 0), a particle at pos
            // (5, 0) is drawn at (105, 0) when FREE and at (155, 0) when GROUPED.
            return local ? t.apply(local_) : base + applyLinear(t, local_);
        };
        Quad q;
        const std::pair<V2F_C4B_T2F*, Vec2> corners[] = {
            {&q.bl, corner(-half, -half)}, {&q.br, corner(half, -half)},
            {&q.tl, corner(-half, half)}, {&q.tr, corner(half, half)}};
        const float a = clamp01(p.color.a) * opacity;
        // At alpha 0.5 a full red is written as 128 when premultiplied and as 255 otherwise; the
        // alpha byte is 128 both ways.
        const float k = premultiply ? a : 1.0f;
        for (const auto& c : corners) {
            c.first->x = c.second.x;
            c.first->y = c.second.y;
            c.first->r = toByte(p.color.r * k);
            c.first->g = toByte(p.color.g * k);
            c.first->b = toByte(p.color.b * k);
            c.first->a = toByte(a);
        }
        // v runs downward, so the top corners take 0 and the picture stands upright.
        q.tl.u = 0, q.tl.v = 0;
        q.tr.u = 1, q.tr.v = 0;
        q.bl.u = 0, q.bl.v = 1;
        q.br.u = 1, q.br.v = 1;
        renderer->addQuad(texture_, nullptr, blend, q);
    }
}

}  // namespace engine
