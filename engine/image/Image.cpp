#include "engine/image/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

bool adopt(Image& img, unsigned char* pixels, int w, int h) {
    if (!pixels) return false;
    img.width = w;
    img.height = h;
    img.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace

bool Image::loadFile(const std::string& path) {
    if (path.empty()) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    return adopt(*this, px, w, h);
}

bool Image::loadMemory(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    return adopt(*this, px, w, h);
}

bool Image::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // Encoded first, then written with every write checked: a full disk is a failure.
    std::vector<uint8_t> png;
    auto append = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) || png.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

void Image::premultiply() {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
    }
}

}  // namespace engine
