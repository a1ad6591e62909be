/*
 * Keeps one texture per path string and evicts by last use. addImage() and preload() both run
 * decode() and then insert(), which makes the texture or its card, packs it and adds its bytes to
 * the total. Only decoding runs on worker threads; the map, the counters and the atlas have no
 * lock and are touched by the calling thread alone. Returned pointers are borrowed: a caller that
 * wants one to outlive a purge must retain it.
 */
#include "engine/texture/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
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
    // The key is the path as given, not the resolved one, so two spellings of one file make two
    // entries.
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    Decoded d = decode(path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path));
    return insert(path, d);
}

// Touches no cache members, which lets several workers run it at once.
TextureCache::Decoded TextureCache::decode(const std::string& fullPath) {
    Decoded d;
    d.ok = !fullPath.empty() && d.image.loadFile(fullPath, &d.refused);
    return d;
}

void TextureCache::preload(const std::vector<std::string>& paths) {
    std::vector<std::string> todo;
    // Repeats must go: insert() overwrites an existing entry without releasing its texture.
    // Pictures already cached are skipped and their last use is not refreshed.
    for (const std::string& p : paths)
        if (!p.empty() && !textures_.count(p) && std::find(todo.begin(), todo.end(), p) == todo.end()) todo.push_back(p);
    if (todo.empty()) return;
    std::vector<std::string> full;
    for (const std::string& p : todo) full.push_back(FileUtils::getInstance()->fullPathForFilename(p));
    // Sized before the threads start and never resized, so each worker writes its own slot without
    // a lock.
    std::vector<Decoded> done(todo.size());
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // fetch_add hands out each index once, so no two threads decode the same file.
        for (size_t i; (i = next.fetch_add(1)) < full.size();) done[i] = decode(full[i]);
    };
    // The calling thread works too, hence one helper fewer than pictures or cores: 3 pictures on 8
    // cores give 2 helpers. hardware_concurrency() may return 0, which gives none.
    const size_t helpers =
        std::min<size_t>(todo.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones there (and this one) do the rest
        }
    }
    work();
    // Joining comes before any slot is read, and before the locals the workers refer to go away.
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < todo.size(); ++i) insert(todo[i], done[i]);
}

Texture2D* TextureCache::insert(const std::string& path, Decoded& d) {
    Texture2D* tex = nullptr;
    if (d.ok) {
        tex = Texture2D::createWithImage(std::move(d.image), path);
    } else {
        if (d.refused.empty()) logMissingOnce(path);
        else logOnce("picture " + path + " refused: " + d.refused);
        Size s(100, 100);
        // The hint's return value is ignored; the size stays 100 x 100 unless the hint writes to
        // it.
        if (hint_) hint_(path, s);
        std::string label = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        // a hint is a guess from a file: keep the card within what any GL texture holds
        tex = Texture2D::createPlaceholder(clampToInt(s.width, 1, kMaxPlaceholderSide),
                                           clampToInt(s.height, 1, kMaxPlaceholderSide), label);
    }
    pages_.pack(tex);
    Entry e;
    e.texture = tex;  // the cache keeps the creation reference
    // Stored so that drop() subtracts exactly what was added here.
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
    // Copied out first, because erasing invalidates the iterator.
    Texture2D* tex = it->second.texture;
    textures_.erase(it);
    tex->release();
}

void TextureCache::removeUnusedTextures() {
    if (memoryUsed() <= budget_) return;
    std::vector<std::map<std::string, Entry>::iterator> unused;
    // A count of 1 means only the cache holds the picture. Erasing one map entry leaves the other
    // collected iterators valid.
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.texture->getReferenceCount() == 1) unused.push_back(it);
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : unused) {
        if (memoryUsed() <= budget_) break;
        drop(it);
        // Done after each drop because pages count towards memoryUsed(): dropping the last 64 x 64
        // picture on a page frees its 16 KiB plus the page's 4 MiB, which may spare the remaining
        // pictures.
        pages_.releaseEmptyPages();
    }
}

// Pictures in use leave the cache as well, but live on through their other holders' references.
void TextureCache::removeAllTextures() {
    while (!textures_.empty()) drop(textures_.begin());
    pages_.clear();
}

void TextureCache::removeTexture(Texture2D* tex) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.texture == tex) {
            drop(it);
            pages_.releaseEmptyPages();
            return;
        }
    }
}

}  // namespace engine
