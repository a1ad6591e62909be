#pragma once
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

class Texture2D;

// A rectangle of a texture (in pixels), maybe rotated in its sheet, with its trim offset.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithFile(const std::string& path);  // whole picture
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    ~SpriteFrameCache() { removeSpriteFrames(); }
    // A ".plist" sheet; its texture is the sheet's "textureFileName"/"realTextureFileName"
    // or the plist path with ".png".
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t size() const { return frames_.size(); }

private:
    std::map<std::string, SpriteFrame*> frames_;
};

}  // namespace engine
