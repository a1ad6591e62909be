#pragma once
#include <functional>
#include <string>

#include "engine/node/Node.h"

namespace engine {

class Sprite;
class Texture2D;
struct Image;

// An offscreen picture to draw into. Between begin() and end(), whatever is visited with
// Renderer::getInstance() lands in the texture, whose design coordinates are its pixels
// (origin bottom-left). As a node it shows the picture through its sprite, centred on
// the node's position.
class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture* texture, const std::string& fullPath)>;

    // nullptr when the size is not positive.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height);

    // Draw on top of what the texture holds.
    void begin();
    // Clear to the straight-alpha colour first.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a) {
        beginWithClear(r, g, b, a);
        end();
    }
    bool isDrawing() const { return drawing_; }

    // Shows the texture upright.
    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_; }

    // Writes the picture (PNG with alpha, or JPEG) as fileName in the writable folder.
    // fileName must be a plain file name. The callback, if any, runs once the file is
    // written, with its full path; nothing is called when saving fails.
    bool saveToFile(const std::string& fileName, bool png = true, const SaveCallback& callback = nullptr);
    // Full path of the last file written, empty before.
    std::string getSavedPath() const { return savedPath_; }

protected:
    RenderTexture() = default;

private:
    bool readBack(Image& out) const;

    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    bool drawing_ = false;
    std::string savedPath_;
};

}  // namespace engine
