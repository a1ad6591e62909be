#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decoded picture, RGBA8, rows top to bottom, straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Widest and tallest picture decoded; a larger one is refused from its header.
    static constexpr int kMaxSide = 8192;

    // PNG (libpng) or JPEG (libjpeg); false, leaving the image as it was, when the data is
    // neither, is damaged, or is larger than kMaxSide a side. A PNG whose chunks would make the
    // decoder inflate or keep more than a bounded work budget (16 MB) is refused too, with the
    // reason in `why` (left empty for the other failures).
    bool loadFile(const std::string& path, std::string* why = nullptr);
    bool loadMemory(const uint8_t* data, size_t size, std::string* why = nullptr);
    // Both saves write the file whole or not at all (engine/base/AtomicFile.h).
    bool savePNG(const std::string& path) const;
    // Baseline JPEG; alpha is dropped. quality 1 (worst) to 100.
    bool saveJPEG(const std::string& path, int quality = 90) const;
    void premultiply();
};

}  // namespace engine
