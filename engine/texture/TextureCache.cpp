#include "engine/texture/TextureCache.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NumberRange.h"
#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/texture/Texture2D.h"

namespace engine {

namespace {
constexpr int kMaxPlaceholderSide = 4096;
}  // namespace

TextureCache* TextureCache::getInstance() { return &EngineContext::current().state<TextureCache>(); }

Texture2D* TextureCache::addImage(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    Image img;
    Texture2D* tex = nullptr;
    std::string refused;
    if (!path.empty() && img.loadFile(FileUtils::getInstance()->fullPathForFilename(path), &refused)) {
        tex = Texture2D::createWithImage(std::move(img), path);
    } else {
        if (refused.empty()) logMissingOnce(path);
        else logOnce("picture " + path + " refused: " + refused);
        Size s(100, 100);
        if (hint_) hint_(path, s);
        std::string label = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        // a hint is a guess from a file: keep the card within what any GL texture holds
        tex = Texture2D::createPlaceholder(clampToInt(s.width, 1, kMaxPlaceholderSide),
                                           clampToInt(s.height, 1, kMaxPlaceholderSide), label);
    }
    Entry e;
    e.texture = tex;  // the cache keeps the creation reference
    e.bytes = tex->image().rgba.size();
    e.lastUse = ++uses_;
    textures_[path] = e;
    bytes_ += e.bytes;
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void TextureCache::drop(std::map<std::string, Entry>::iterator it) {
    bytes_ -= it->second.bytes;
    Texture2D* tex = it->second.texture;
    textures_.erase(it);
    tex->release();
}

void TextureCache::removeUnusedTextures() {
    if (bytes_ <= budget_) return;
    std::vector<std::map<std::string, Entry>::iterator> unused;
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.texture->getReferenceCount() == 1) unused.push_back(it);
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : unused) {
        if (bytes_ <= budget_) break;
        drop(it);
    }
}

void TextureCache::removeAllTextures() {
    while (!textures_.empty()) drop(textures_.begin());
}

void TextureCache::removeTexture(Texture2D* tex) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.texture == tex) {
            drop(it);
            return;
        }
    }
}

}  // namespace engine
