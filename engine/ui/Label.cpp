/*
 * Shows a string either as one texture made by the font rasterizer or as a row of cells cut from a
 * character-map picture. The text and style setters store their value, mark the label dirty and
 * call refresh(), which brings texture and content size up to date. draw() then hands the texture
 * to Sprite, or adds a quad per mapped character. The label holds a reference on rendered_ and on
 * atlas_ and releases both at its end.
 */
#include "engine/ui/Label.h"

#include <cmath>
#include <utility>

#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

namespace engine {

Label::~Label() {
    if (rendered_) rendered_->release();
    if (atlas_) atlas_->release();
}

Label* Label::create() {
    auto* l = new Label();
    l->Sprite::init();
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& dim,
                                   TextHAlign h, TextVAlign v) {
    // The style is written directly, not through the setters, so setString() renders once with
    // everything in place.
    Label* l = create();
    l->style_.font = font;
    l->style_.size = size;
    l->style_.boxWidth = dim.width;
    l->style_.boxHeight = dim.height;
    l->style_.hAlign = h;
    l->style_.vAlign = v;
    l->setString(text);
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& file, float size, const Size& dim,
                            TextHAlign h, TextVAlign v) {
    return createWithSystemFont(text, file, size, dim, h, v);
}

Label* Label::createWithCharMap(const std::string& picture, int w, int h, int startChar) {
    Label* l = create();
    l->charMap_ = true;
    l->atlas_ = TextureCache::getInstance()->addImage(picture);
    if (l->atlas_) l->atlas_->retain();
    l->itemW_ = w;
    l->itemH_ = h;
    l->startChar_ = startChar;
    l->refresh();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_ && !dirty_) return;
    text_ = text;
    dirty_ = true;
    refresh();
}

void Label::setTextColor(const Color4B& c) {
    setColor(Color3B(c.r, c.g, c.b));
    setOpacity(c.a);
}

void Label::setDimensions(float w, float h) {
    style_.boxWidth = w;
    style_.boxHeight = h;
    dirty_ = true;
    refresh();
}

void Label::setAlignment(TextHAlign h, TextVAlign v) {
    style_.hAlign = h;
    style_.vAlign = v;
    dirty_ = true;
    refresh();
}

void Label::setSystemFontSize(float s) {
    style_.size = s;
    dirty_ = true;
    refresh();
}

// Const, but it writes the sprite's fields through self, so it must not run on an object defined
// const.
void Label::refresh() const {
    if (!dirty_ && !charMap_) return;
    Label* self = const_cast<Label*>(this);
    if (charMap_) {
        self->contentSize_ = Size(float(itemW_ * int(text_.size())), float(itemH_));
        dirty_ = false;
        return;
    }
    // Cleared before the attempt, so a failed render is not repeated until a setter marks the
    // label dirty again.
    dirty_ = false;
    FontRasterizer* fr = FontRasterizer::instance();
    Image img;
    if (fr && !text_.empty() && fr->render(text_, style_, img) && img.width > 0) {
        // Taken before the move below, which may empty img.
        const Size size(float(img.width), float(img.height));
        Texture2D* tex = Texture2D::createWithImage(std::move(img), "");
        if (rendered_) rendered_->release();
        // No retain: the reference from createWithImage() is taken over and released on
        // replacement or destruction.
        rendered_ = tex;
        self->setTexture(tex);
        self->rect_ = Rect(0, 0, size.width, size.height);
        self->frameOffset_ = Vec2();
        self->contentSize_ = size;
        return;
    }
    // no rasterizer: an estimate that keeps layouts sensible
    float w = style_.boxWidth > 0 ? style_.boxWidth : std::ceil(style_.size * 0.6f * float(text_.size()));
    // Size 32 with 3 bytes of text and no box gives 58 by 39 (57.6 and 38.4 rounded up).
    float h = style_.boxHeight > 0 ? style_.boxHeight : std::ceil(style_.size * 1.2f);
    if (rendered_) { rendered_->release(); rendered_ = nullptr; }
    self->setTexture(static_cast<Texture2D*>(nullptr));
    self->contentSize_ = Size(w, h);
}

void Label::draw(Renderer* renderer, const AffineTransform& t) {
    if (!charMap_) {
        if (texture_) Sprite::draw(renderer, t);
        return;
    }
    if (!atlas_ || itemW_ <= 0 || itemH_ <= 0) return;
    // At least one column, or a picture narrower than a cell would lead to a division by zero
    // below.
    int cols = std::max(1, atlas_->getPixelsWide() / itemW_);
    float tw = float(atlas_->getPixelsWide()), th = float(atlas_->getPixelsHigh());
    uint8_t a = displayedOpacity_;
    for (size_t i = 0; i < text_.size(); ++i) {
        // With startChar_ 48 and 10 columns, 'A' (65) gives 17, so column 7, row 1. The cast keeps
        // bytes above 127 positive.
        int idx = int((unsigned char)text_[i]) - startChar_;
        // A skipped character leaves a gap, as x0 depends on i alone.
        if (idx < 0) continue;
        float sx = float((idx % cols) * itemW_), sy = float((idx / cols) * itemH_);
        float x0 = float(i * itemW_), x1 = x0 + itemW_;
        Quad q;
        auto put = [&](V2F_C4B_T2F& v, float x, float y, float u, float vv) {
            Vec2 p = t.apply(Vec2(x, y));
            v.x = p.x; v.y = p.y; v.u = u / tw; v.v = vv / th;
            // Colour is premultiplied by opacity: 200 at opacity 128 becomes 100.
            v.r = uint8_t(displayedColor_.r * a / 255);
            v.g = uint8_t(displayedColor_.g * a / 255);
            v.b = uint8_t(displayedColor_.b * a / 255);
            v.a = a;
        };
        // The bottom corners take the larger v: picture rows run down while node y runs up.
        put(q.bl, x0, 0, sx, sy + itemH_);
        put(q.br, x1, 0, sx + itemW_, sy + itemH_);
        put(q.tl, x0, float(itemH_), sx, sy);
        put(q.tr, x1, float(itemH_), sx + itemW_, sy);
        renderer->addQuad(atlas_, program_, blend_, q);
    }
}

}  // namespace engine
