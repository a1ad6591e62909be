#pragma once
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/texture/TextureCache.h"
#include "frame/TempDir.h"

// Picture files of one colour in a folder of their own, removed with it.
class PictureDir {
public:
    ~PictureDir() {
        engine::AutoreleasePool::getInstance()->clear();  // the sprites go, then their pictures
        engine::TextureCache::getInstance()->removeUnusedTextures();
    }
    std::string picture(int w, int h, engine::Color4B c, const std::string& name = "p") const {
        engine::Image img;
        img.width = w;
        img.height = h;
        for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
        const std::string path = dir_.file(name + std::to_string(w) + "x" + std::to_string(h) + ".png");
        img.savePNG(path);
        return path;
    }

private:
    TempDir dir_;  // removed after the pictures are let go
};

// The built content pack (shaders, pictures) as the content root while it lives.
class PackRoot {
public:
    PackRoot() : old_(engine::FileUtils::getInstance()->getContentRoot()) {
        engine::FileUtils::getInstance()->setContentRoot(PEMO_DEFAULT_CONTENT_DIR);
    }
    ~PackRoot() { engine::FileUtils::getInstance()->setContentRoot(old_); }

private:
    std::string old_;
};
