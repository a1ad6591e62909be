/*
 * Declares a node that draws one textured rectangle, or a plain one of its content size when it
 * has no texture. The create functions each pair with an init function, which sets the texture and
 * then the rectangle; a sprite frame supplies both along with rotation and trim offset. draw()
 * turns that state, the flips and the displayed colour into a single quad.
 */
#pragma once
#include <string>

#include "engine/node/Node.h"

namespace engine {

class Texture2D;
class SpriteFrame;
class GLProgram;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& path);
    static Sprite* create(const std::string& path, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& path);
    virtual bool initWithFile(const std::string& path, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    void setTexture(const std::string& path);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Texture rectangle in pixels; the content size follows it.
    void setTextureRect(const Rect& rect);
    // rect.size is the upright picture size even when rotated is true; untrimmed becomes the
    // content size and the trim offset returns to zero.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const;  // a new frame when none was set (autoreleased)
    bool isFrameDisplayed(SpriteFrame* frame) const;
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setGLProgram(GLProgram* p);
    GLProgram* getGLProgram() const { return program_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Sprite();
    template <typename F>
    static Sprite* makeSprite(F initFn);
    // Texture, frame and program are each retained while held here and released in the destructor;
    // all may be null.
    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    GLProgram* program_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    // Shift of the trimmed picture from the centre of the content size.
    Vec2 frameOffset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
};

}  // namespace engine
