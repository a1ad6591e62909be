#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/image/Image.h"
#include "engine/texture/AtlasPages.h"

namespace engine {

class Texture2D;

// Pictures by path, one cache per engine context. A missing or unreadable file gives a
// placeholder card (logged once); its size comes from the size hint (the content manifest),
// else 100 x 100.
//
// Decoded pictures stay in the cache after the last node lets go of them, so the next scene
// that asks for one finds it decoded. removeUnusedTextures() (the scenes' purge on leaving the
// stage) keeps the pictures under a memory budget: while the cache holds more bytes of pixels
// than the budget, it drops the unused picture used least recently. Pictures still in use are
// never dropped, so after a purge the cache holds at most max(budget, bytes in use).
class TextureCache {
public:
    static constexpr size_t kDefaultMemoryBudget = size_t(128) << 20;

    static TextureCache* getInstance();
    ~TextureCache() { removeAllTextures(); }
    // The cached picture, else the file decoded (or its card); counts as a use.
    Texture2D* addImage(const std::string& path);
    // Decodes the pictures not yet in the cache side by side on worker threads, then adds
    // them in their order as addImage would (the same log lines, in that order): a scene
    // with several large pictures hands over sooner.
    void preload(const std::vector<std::string>& paths);
    // The cached picture or nullptr; not a use.
    Texture2D* getTextureForKey(const std::string& path) const;
    // Drops unused pictures, least recently used first, until the cache is within its budget.
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTexture(Texture2D* tex);
    size_t size() const { return textures_.size(); }
    // Bytes of pixels of every picture in the cache and of the pages small ones are packed in.
    size_t memoryUsed() const { return bytes_ + pages_.bytes(); }
    // 0 makes every purge drop every unused picture; takes effect at the next purge.
    void setMemoryBudget(size_t bytes) { budget_ = bytes; }
    size_t memoryBudget() const { return budget_; }
    using SizeHint = std::function<bool(const std::string& path, Size& out)>;
    void setSizeHint(SizeHint hint) { hint_ = std::move(hint); }

private:
    struct Entry {
        Texture2D* texture = nullptr;  // the cache's reference
        size_t bytes = 0;
        uint64_t lastUse = 0;  // a count of uses, not a clock: the same run drops the same pictures
    };
    // A file's pixels, or why they are not there; decoded on any thread.
    struct Decoded {
        Image image;
        bool ok = false;
        std::string refused;
    };
    static Decoded decode(const std::string& fullPath);
    Texture2D* insert(const std::string& path, Decoded& d);
    void drop(std::map<std::string, Entry>::iterator it);

    AtlasPages pages_;  // small pictures share pages (made before the entries, gone after them)
    std::map<std::string, Entry> textures_;
    uint64_t uses_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultMemoryBudget;
    SizeHint hint_;
};

}  // namespace engine
