/*
 * Shows a texture, or a rectangle cut from one, as a single quad. Creation runs through
 * makeSprite(), whose callback picks the init variant; these end in initWithTexture(), which sets
 * the texture and then the rectangle. Setting a sprite frame replaces texture, rectangle,
 * rotation, trim offset and content size together. Nothing is cached between frames: draw() works
 * out corners, texture coordinates and vertex colours from the current fields on each call and
 * hands the quad to the renderer.
 */
#include "engine/node/Sprite.h"

#include <algorithm>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/SpriteFrame.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

namespace engine {

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
    if (frame_) frame_->release();
    if (program_) program_->release();
}

template <typename F>
Sprite* Sprite::makeSprite(F initFn) {
    auto* s = new Sprite();
    return autoreleasedIf(s, initFn(s));
}

Sprite* Sprite::create() { return makeSprite([](Sprite* s) { return s->init(); }); }
Sprite* Sprite::create(const std::string& path) { return makeSprite([&](Sprite* s) { return s->initWithFile(path); }); }
Sprite* Sprite::create(const std::string& path, const Rect& r) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(path, r); });
}
Sprite* Sprite::createWithTexture(Texture2D* t) { return makeSprite([&](Sprite* s) { return s->initWithTexture(t); }); }
Sprite* Sprite::createWithTexture(Texture2D* t, const Rect& r) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(t, r); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(f); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& n) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(n); });
}

// An empty rectangle without a texture is a valid start: draw() then fills whatever content size
// is set later.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFile(const std::string& path) {
    if (path.empty()) return false;
    Texture2D* t = TextureCache::getInstance()->addImage(path);
    return initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& path, const Rect& rect) {
    if (path.empty()) return false;
    return initWithTexture(TextureCache::getInstance()->addImage(path), rect);
}

// A null texture still succeeds, with an empty rectangle and zero content size.
bool Sprite::initWithTexture(Texture2D* t) {
    Rect r;
    if (t) r.size = t->getContentSize();
    return initWithTexture(t, r);
}

bool Sprite::initWithTexture(Texture2D* t, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setTexture(t);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* f) {
    if (!f) return false;
    if (!initWithTexture(f->getTexture(), f->getRect(), f->isRotated())) return false;
    // Must follow initWithTexture(), which zeroes the trim offset and takes the rectangle's size
    // as content size; this call puts in the frame's offset and original size.
    setSpriteFrame(f);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setTexture(const std::string& path) {
    Texture2D* t = TextureCache::getInstance()->addImage(path);
    setTexture(t);
}

// Swaps only the reference; rectangle and content size stay as they were. The new texture is
// retained before the old one is released.
void Sprite::setTexture(Texture2D* t) {
    if (t == texture_) return;
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed) {
    rect_ = rect;
    rotated_ = rotated;
    frameOffset_ = Vec2();
    setContentSize(untrimmed);
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
    if (!f) return;
    // Retain first: f may be the frame already held, and releasing it first could destroy it.
    f->retain();
    if (frame_) frame_->release();
    frame_ = f;
    setTexture(f->getTexture());
    rect_ = f->getRect();
    rotated_ = f->isRotated();
    frameOffset_ = f->getOffset();
    setContentSize(f->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_) return frame_;
    // Built from the current fields on each call and not stored in frame_.
    return texture_ ? SpriteFrame::create(texture_, rect_, rotated_, frameOffset_, contentSize_) : nullptr;
}

// Compares texture and rectangle, not the pointer, so two frames cutting the same region both
// count as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* f) const {
    return f && f->getTexture() == texture_ && f->getRect() == rect_;
}

void Sprite::setGLProgram(GLProgram* p) {
    if (p) p->retain();
    if (program_) program_->release();
    program_ = p;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& t) {
    // Restricted to this blend, since with others an alpha of 0 need not leave the target
    // unchanged.
    if (displayedOpacity_ == 0 && blend_ == BlendFunc::ALPHA_PREMULTIPLIED) return;
    float w = rotated_ ? rect_.size.height : rect_.size.width;
    float h = rotated_ ? rect_.size.width : rect_.size.height;
    if (!texture_) { w = contentSize_.width; h = contentSize_.height; }
    float cw = rotated_ ? rect_.size.width : rect_.size.width;
    float ch = rotated_ ? rect_.size.height : rect_.size.height;
    (void)w; (void)h;
    // trimmed frames sit centred in their original size, moved by their offset
    float x0 = (contentSize_.width - cw) / 2 + frameOffset_.x;
    float y0 = (contentSize_.height - ch) / 2 + frameOffset_.y;
    if (!texture_) { x0 = 0; y0 = 0; cw = contentSize_.width; ch = contentSize_.height; }
    // For example, content width 100, picture width 60 and offset 5 give x0 = 20 + 5 = 25 and x1 =
    // 85.
    float x1 = x0 + cw, y1 = y0 + ch;

    Quad q;
    auto setPos = [&](V2F_C4B_T2F& v, float x, float y) {
        Vec2 p = t.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
    };
    setPos(q.bl, x0, y0);
    setPos(q.br, x1, y0);
    setPos(q.tl, x0, y1);
    setPos(q.tr, x1, y1);

    if (texture_) {
        // At least 1, so a texture of no size cannot cause a division by zero.
        float tw = float(std::max(1, texture_->getPixelsWide()));
        float th = float(std::max(1, texture_->getPixelsHigh()));
        float u0 = rect_.origin.x / tw, v0 = rect_.origin.y / th;  // v grows downward in the picture
        float u1, v1;
        if (rotated_) {
            // The region lies on its side in the sheet: an upright 30 by 50 picture takes 50
            // across and 30 down.
            u1 = (rect_.origin.x + rect_.size.height) / tw;
            v1 = (rect_.origin.y + rect_.size.width) / th;
        } else {
            u1 = (rect_.origin.x + rect_.size.width) / tw;
            v1 = (rect_.origin.y + rect_.size.height) / th;
        }
        if (!rotated_) {
            if (flipX_) std::swap(u0, u1);
            if (flipY_) std::swap(v0, v1);
            q.tl.u = u0; q.tl.v = v0;
            q.tr.u = u1; q.tr.v = v0;
            q.bl.u = u0; q.bl.v = v1;
            q.br.u = u1; q.br.v = v1;
        } else {
            // Stored turned 90 degrees clockwise in the sheet: the picture's left edge is the
            // region's top row, its bottom edge the region's left column.
            if (flipX_) std::swap(v0, v1);
            // Across the upright picture v changes and up it u does, so each flip swaps the other
            // coordinate than above.
            if (flipY_) std::swap(u0, u1);
            q.bl.u = u0; q.bl.v = v0;
            q.br.u = u0; q.br.v = v1;
            q.tl.u = u1; q.tl.v = v0;
            q.tr.u = u1; q.tr.v = v1;
        }
    }
    uint8_t a = displayedOpacity_;
    bool premul = blend_ != BlendFunc::ALPHA_NON_PREMULTIPLIED && (!texture_ || texture_->hasPremultipliedAlpha());
    uint8_t r = displayedColor_.r, g = displayedColor_.g, b = displayedColor_.b;
    // Premultiplied colour already carries its alpha: red 200 at opacity 128 becomes 200 * 128 /
    // 255 = 100.
    if (premul) {
        r = uint8_t(r * a / 255);
        g = uint8_t(g * a / 255);
        b = uint8_t(b * a / 255);
    }
    for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->r = r; v->g = g; v->b = b; v->a = a;
    }
    renderer->addQuad(texture_, program_, blend_, q);
}

}  // namespace engine
