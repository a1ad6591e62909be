/*
 * Builds the pictures the engine draws from: decoded images, placeholder cards, render targets and
 * atlas pages. Every factory returns a new object whose creation reference belongs to the caller,
 * and the pixel buffer holds width x height x 4 bytes. Decoded images are premultiplied on the way
 * in; cards are painted opaque, so they need no such step. A placeholder is drawn in order:
 * border, pastel face, then the label through the font rasterizer if there is one.
 */
#include "engine/texture/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/renderer/Renderer.h"
#include "engine/text/FontRasterizer.h"

namespace engine {

namespace {

// The same label gives the same hash on every run, which keeps a card's colour stable. The
// multiplication wraps modulo 2^32, as unsigned arithmetic does.
uint32_t hashLabel(const std::string& s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Pastel colour: hue from the hash, low saturation, high value.
void pastelFor(const std::string& label, uint8_t rgb[3]) {
    // The hue lands in [0, 6), one unit per 60-degree sector. A hash remainder of 90 gives 1.5, so
    // x is half of c and case 1 applies; the result is about (200, 242, 157). Channels stay
    // between 157 and 242.
    const float hue = float(hashLabel(label) % 360u) / 60.0f;
    const float s = 0.35f, v = 0.95f;
    const float c = v * s;
    const float x = c * (1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (int(hue)) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
    }
    const float m = v - c;
    rgb[0] = uint8_t(std::lround((r + m) * 255));
    rgb[1] = uint8_t(std::lround((g + m) * 255));
    rgb[2] = uint8_t(std::lround((b + m) * 255));
}

// The far edges x1 and y1 are exclusive. The rectangle is clipped to the image, and an inverted
// one, as the inner face of a 3-pixel card would be, paints nothing.
void fill(Image& img, int x0, int y0, int x1, int y1, const uint8_t rgb[3]) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            p[0] = rgb[0]; p[1] = rgb[1]; p[2] = rgb[2]; p[3] = 255;
        }
    }
}

// Blends the rasterizer's coverage (its alpha) in the given colour onto the opaque card, centred.
void stamp(Image& card, const Image& text, const uint8_t rgb[3]) {
    // Negative when the text is larger than the card; the bounds checks below then crop the
    // overhang.
    const int ox = (card.width - text.width) / 2;
    const int oy = (card.height - text.height) / 2;
    for (int y = 0; y < text.height; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= card.height) continue;
        for (int x = 0; x < text.width; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= card.width) continue;
            const unsigned a = text.rgba[(size_t(y) * text.width + x) * 4 + 3];
            if (!a) continue;
            uint8_t* p = &card.rgba[(size_t(cy) * card.width + cx) * 4];
            // Adding 127 rounds to nearest: ink 50 over 200 at coverage 128 gives 125, and
            // coverage 255 gives the ink exactly. The card's alpha is left at 255.
            for (int c = 0; c < 3; ++c) p[c] = uint8_t((rgb[c] * a + p[c] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace

namespace {
// The factors are widened to size_t before multiplying, so large sides do not overflow int.
bool wellFormed(const Image& img) {
    return img.width > 0 && img.height > 0 && img.rgba.size() == size_t(img.width) * size_t(img.height) * 4;
}
}  // namespace

Texture2D* Texture2D::createWithImage(const Image& straightAlpha, const std::string& path) {
    // Checked before copying, so a malformed picture costs no copy. The temporary selects the
    // overload that takes the pixels over.
    return wellFormed(straightAlpha) ? createWithImage(Image(straightAlpha), path) : nullptr;
}

Texture2D* Texture2D::createWithImage(Image&& straightAlpha, const std::string& path) {
    if (!wellFormed(straightAlpha)) return nullptr;
    auto* t = new Texture2D();
    t->image_ = std::move(straightAlpha);
    // Done once, here: pixels that arrive already premultiplied would be darkened a second time.
    t->image_.premultiply();
    t->path_ = path;
    return t;
}

Texture2D* Texture2D::createPlaceholder(int width, int height, const std::string& label) {
    auto* t = new Texture2D();
    t->placeholder_ = true;
    t->path_ = label;
    Image& img = t->image_;
    img.width = std::max(1, width);
    // Sides below 1 become 1, so a card always has at least one pixel.
    img.height = std::max(1, height);
    img.rgba.assign(size_t(img.width) * img.height * 4, 0);

    uint8_t base[3];
    pastelFor(label, base);
    const uint8_t dark[3] = {uint8_t(base[0] * 6 / 10), uint8_t(base[1] * 6 / 10), uint8_t(base[2] * 6 / 10)};
    const uint8_t ink[3] = {uint8_t(base[0] / 4), uint8_t(base[1] / 4), uint8_t(base[2] / 4)};
    fill(img, 0, 0, img.width, img.height, dark);
    fill(img, 2, 2, img.width - 2, img.height - 2, base);

    FontRasterizer* fr = FontRasterizer::instance();
    // Leaves 4 pixels free on each side. The test below needs more than 4 pixels inside, so cards
    // under 13 pixels on either side carry no text.
    const int innerW = img.width - 8, innerH = img.height - 8;
    if (fr && !label.empty() && innerW > 4 && innerH > 4) {
        TextStyle style;
        // A 100-pixel card has 92 inside and is capped at size 20; a 30-pixel card has 22 inside
        // and starts at 8.8.
        style.size = std::max(6.0f, std::min(20.0f, innerH * 0.4f));
        style.boxWidth = float(innerW);
        style.hAlign = TextHAlign::CENTER;
        style.vAlign = TextVAlign::CENTER;
        // Shrink a long name until it fits the card.
        float w = 0, h = 0;
        // The size is floored at exactly 6, which ends the loop; a failed measure ends it too.
        // Text still too tall at 6 is cropped by stamp().
        while (style.size > 6.0f && fr->measure(label, style, w, h) && h > float(innerH))
            style.size = std::max(6.0f, style.size * 0.85f);
        Image text;
        if (fr->render(label, style, text) && text.width > 0 && text.height > 0) stamp(img, text, ink);
    }
    return t;
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture2D();
    t->renderTarget_ = true;
    t->image_.width = width;
    t->image_.height = height;
    t->image_.rgba.assign(size_t(width) * height * 4, 0);
    return t;
}

Texture2D* Texture2D::createAtlasPage(int side) {
    if (side <= 0) return nullptr;
    auto* t = new Texture2D();
    t->path_ = "atlas page";
    t->image_.width = t->image_.height = side;
    t->image_.rgba.assign(size_t(side) * size_t(side) * 4, 0);
    return t;
}

void Texture2D::setAtlasPlace(Texture2D* page, const Rect& place) {
    // The new page is retained before the old one is released, so passing the same page again
    // cannot destroy it in between. A null page just detaches the picture.
    if (page) page->retain();
    if (atlasPage_) atlasPage_->release();
    atlasPage_ = page;
    atlasPlace_ = place;
}

Texture2D::~Texture2D() {
    // The backend is told while the object and its backendHandle are still intact.
    if (RenderBackend* b = Renderer::backend()) b->textureDestroyed(this);
    if (atlasPage_) atlasPage_->release();
}

}  // namespace engine
