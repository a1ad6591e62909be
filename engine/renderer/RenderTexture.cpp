#include "engine/renderer/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/node/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(std::max(0.0f, std::min(1.0f, v)) * 255.0f)); }

// Only a plain name: no folders, nothing that climbs out of the writable folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return autoreleasedIf(rt, rt->initWithWidthAndHeight(width, height));
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init()) return false;
    texture_ = Texture2D::createRenderTarget(width, height);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    // A drawn target's first row is the picture's bottom.
    sprite_->setFlippedY(true);
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture() {
    if (drawing_) Renderer::getInstance()->endTarget();
    if (texture_) texture_->release();
}

void RenderTexture::begin() {
    if (drawing_ || !texture_) return;
    Renderer* r = Renderer::getInstance();
    r->flush();
    drawing_ = r->beginTarget(texture_, Color4F(0, 0, 0, 0), false);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (drawing_ || !texture_) return;
    Renderer* renderer = Renderer::getInstance();
    renderer->flush();
    drawing_ = renderer->beginTarget(texture_, Color4F(r, g, b, a), true);
    if (drawing_ && Renderer::backend()->isNull()) {
        // Nothing draws without a GPU; keep the clear on the picture's own copy so that
        // saving still gives a picture of the right size and colour.
        const uint8_t alpha = toByte(a);
        const uint8_t px[4] = {toByte(r * a), toByte(g * a), toByte(b * a), alpha};
        auto& rgba = texture_->mutableImage().rgba;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::copy(px, px + 4, &rgba[i]);
    }
}

void RenderTexture::end() {
    if (!drawing_) return;
    // The nodes with a global z visited since begin() are drawn into the texture first.
    Renderer::getInstance()->endTarget();
    drawing_ = false;
}

bool RenderTexture::readBack(Image& out) const {
    RenderBackend* b = Renderer::backend();
    if (b->readTexture(texture_, out)) return true;
    if (!b->isNull()) return false;
    // The null backend (no GL) keeps only the clear colour: hand out that copy, straight alpha.
    out = texture_->image();
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            out.rgba[i + c] = a ? uint8_t(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a)) : 0;
    }
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool png, const SaveCallback& callback) {
    if (!texture_) return false;
    if (!isPlainFileName(fileName)) {
        log("RenderTexture: refusing to save under \"%s\"", fileName.c_str());
        return false;
    }
    if (drawing_) end();
    Image img;
    if (!readBack(img)) {
        log("RenderTexture: cannot read the picture back");
        return false;
    }
    const std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
    const bool ok = png ? img.savePNG(path) : img.saveJPEG(path);
    if (!ok) {
        log("RenderTexture: cannot write %s", path.c_str());
        return false;
    }
    savedPath_ = path;
    if (callback) {
        retain();  // the callback may drop the last other reference
        callback(this, path);
        release();
    }
    return true;
}

}  // namespace engine
