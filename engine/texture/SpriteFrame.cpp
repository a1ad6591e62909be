/*
 * Builds texture frames and caches them by name, mostly from plist sheets. A sheet is parsed, its
 * texture comes from TextureCache, and each entry of its "frames" dictionary becomes a SpriteFrame
 * stored under the entry's key. Frames retain their texture and the cache retains its frames, so a
 * sheet's texture stays referenced while one of its frames lives. To free both, purge unused
 * frames before unused textures.
 */
#include "engine/texture/SpriteFrame.h"

#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NumberRange.h"
#include "engine/base/Plist.h"
#include "engine/base/log.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

// The frame takes its own reference on the texture, given back in the destructor. The result is
// autoreleased, so a caller that keeps it must retain it. A null texture gives nullptr.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    texture->retain();
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& path) {
    Texture2D* t = TextureCache::getInstance()->addImage(path);
    if (!t) return nullptr;
    Size s = t->getContentSize();
    return create(t, Rect(0, 0, s.width, s.height));
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

SpriteFrameCache* SpriteFrameCache::getInstance() { return &EngineContext::current().state<SpriteFrameCache>(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    PlistValue root;
    std::string xml;
    if (!FileUtils::getInstance()->getContents(plist, xml) || !parsePlist(xml, root)) {
        logMissingOnce(plist);
        return false;
    }
    std::string texPath;
    if (const PlistValue* meta = root.find("metadata")) {
        if (const PlistValue* t = meta->find("realTextureFileName")) texPath = t->asString();
        else if (const PlistValue* t2 = meta->find("textureFileName")) texPath = t2->asString();
    }
    // For "ui/hud.plist" dir is "ui/"; with no slash it is empty. A texture name without a slash
    // is taken as lying beside the plist, while one with a slash is used as it stands.
    std::string dir = plist.substr(0, plist.find_last_of('/') == std::string::npos ? 0 : plist.find_last_of('/') + 1);
    // Six is the length of ".plist", so "ui/hud.plist" becomes "ui/hud.png".
    if (texPath.empty()) texPath = plist.substr(0, plist.size() - 6) + ".png";
    else if (texPath.find('/') == std::string::npos) texPath = dir + texPath;
    Texture2D* tex = TextureCache::getInstance()->addImage(texPath);
    const PlistValue* frames = root.find("frames");
    if (!frames || !tex) return false;
    // A sheet that states no format is read as format 0.
    int format = 0;
    if (const PlistValue* meta = root.find("metadata"))
        if (const PlistValue* f = meta->find("format")) {
            // The format picks the key names below, so a number outside 0 to 3 rejects the sheet
            // before a frame is added.
            if (!toIntInRange(f->asDouble(), 0, 3, format)) {
                log("SpriteFrameCache: %s: unknown format %s", plist.c_str(), f->asString().c_str());
                return false;
            }
        }
    for (const auto& kv : frames->dict) {
        const PlistValue& fr = kv.second;
        Rect rect;
        Vec2 offset;
        Size orig;
        bool rotated = false;
        // Format 0 stores plain numbers under separate keys, and a missing one counts as 0. The
        // other formats store rectangles and pairs as text.
        if (format == 0) {
            auto num = [&](const char* k) { const PlistValue* v = fr.find(k); return v ? v->asFloat() : 0.0f; };
            rect = Rect(num("x"), num("y"), num("width"), num("height"));
            offset = Vec2(num("offsetX"), num("offsetY"));
            orig = Size(num("originalWidth"), num("originalHeight"));
            // A zero original width is taken as "not given", and both dimensions then come from
            // the rectangle, as for an untrimmed frame.
            if (orig.width == 0) orig = rect.size;
        } else {
            const PlistValue* r = fr.find(format == 3 ? "textureRect" : "frame");
            if (r) parseRectText(r->asString(), rect);
            const PlistValue* o = fr.find(format == 3 ? "spriteOffset" : "offset");
            if (o) parseVec2Text(o->asString(), offset);
            const PlistValue* s = fr.find(format == 3 ? "spriteSourceSize" : "sourceSize");
            Vec2 sz;
            if (s && parseVec2Text(s->asString(), sz)) orig = Size(sz.x, sz.y);
            else orig = rect.size;
            const PlistValue* rot = fr.find(format == 3 ? "textureRotated" : "rotated");
            rotated = rot && rot->boolean;
        }
        SpriteFrame* f = SpriteFrame::create(tex, rect, rotated, offset, orig);
        addSpriteFrame(f, kv.first);
    }
    return true;
}

// Stores the frame under the name, replacing an earlier one. The new frame is retained before the
// old is released, so adding the same frame twice under one name takes its count from 1 to 2 and
// back to 1 instead of destroying it midway.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) it->second->release();
    frames_[name] = frame;
}

// The pointer is borrowed: the cache keeps its reference, and a caller that holds on to the frame
// must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        logMissingOnce(name);
        return nullptr;
    }
    return it->second;
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means the cache is the sole holder. erase returns the next iterator, which
        // keeps the loop valid after a removal.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
}

}  // namespace engine
