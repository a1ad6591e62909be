#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/texture/TextureCache.h"

// Picture files of one colour in a folder of their own, removed with it.
class PictureDir {
public:
    PictureDir() {
        char tmpl[] = "/tmp/pemo_fx_XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
    }
    ~PictureDir() {
        engine::AutoreleasePool::getInstance()->clear();  // the sprites go, then their pictures
        engine::TextureCache::getInstance()->removeUnusedTextures();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::string picture(int w, int h, engine::Color4B c, const std::string& name = "p") const {
        engine::Image img;
        img.width = w;
        img.height = h;
        for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
        const std::string path = dir_ + "/" + name + std::to_string(w) + "x" + std::to_string(h) + ".png";
        img.savePNG(path);
        return path;
    }

private:
    std::string dir_;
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
