#include "engine/texture/TextureCache.h"

#include <utility>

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
    if (it != textures_.end()) return it->second;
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
    textures_[path] = tex;  // the cache keeps the creation reference
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
}

void TextureCache::removeTexture(Texture2D* tex) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == tex) {
            tex->release();
            textures_.erase(it);
            return;
        }
    }
}

}  // namespace engine
