#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/base/types.h"

namespace engine {

class Texture2D;

// Pictures by path. A missing or unreadable file gives a placeholder card (logged once);
// its size comes from the size hint (the content manifest), else 100 x 100.
class TextureCache {
public:
    static TextureCache* getInstance();
    ~TextureCache() { removeAllTextures(); }
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTexture(Texture2D* tex);
    size_t size() const { return textures_.size(); }
    using SizeHint = std::function<bool(const std::string& path, Size& out)>;
    void setSizeHint(SizeHint hint) { hint_ = std::move(hint); }

private:
    std::map<std::string, Texture2D*> textures_;
    SizeHint hint_;
};

}  // namespace engine
