#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/types.h"
#include "engine/image/Image.h"

namespace engine {

// A picture in memory (premultiplied RGBA); the backend uploads it on first draw and
// keeps its GPU handle in backendHandle.
class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(const Image& straightAlpha, const std::string& path);
    // Takes the pixels over instead of copying them; a picture it refuses is left as it was.
    static Texture2D* createWithImage(Image&& straightAlpha, const std::string& path);
    // A visible placeholder card (for missing files) of the given size.
    static Texture2D* createPlaceholder(int width, int height, const std::string& label);
    ~Texture2D() override;

    int getPixelsWide() const { return image_.width; }
    int getPixelsHigh() const { return image_.height; }
    Size getContentSize() const { return Size((float)image_.width, (float)image_.height); }
    const std::string& getPath() const { return path_; }
    bool isPlaceholder() const { return placeholder_; }
    // Premultiplied pixels.
    const Image& image() const { return image_; }
    Image& mutableImage() { return image_; }
    void markDirty() { ++version_; }
    unsigned version() const { return version_; }
    bool hasPremultipliedAlpha() const { return true; }

    // Render textures: sized, initially transparent; isRenderTarget() true. Their pixels live on
    // the GPU; drawn with origin bottom-left, so a sprite shows one with v flipped.
    static Texture2D* createRenderTarget(int width, int height);
    bool isRenderTarget() const { return renderTarget_; }

    // A shared page of small pictures (AtlasPages): side x side, transparent.
    static Texture2D* createAtlasPage(int side);
    // The page this picture is packed into (nullptr: none), and its place there in texture
    // coordinates; the picture holds a reference to its page.
    Texture2D* atlasPage() const { return atlasPage_; }
    const Rect& atlasPlace() const { return atlasPlace_; }
    void setAtlasPlace(Texture2D* page, const Rect& place);

    void* backendHandle = nullptr;
    unsigned uploadedVersion = 0;

private:
    Texture2D() = default;
    Image image_;
    std::string path_;
    bool placeholder_ = false;
    bool renderTarget_ = false;
    unsigned version_ = 1;
    Texture2D* atlasPage_ = nullptr;
    Rect atlasPlace_;
};

}  // namespace engine
