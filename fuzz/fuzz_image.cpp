// Picture decoding (PNG and JPEG).
#include "FuzzSupport.h"
#include "engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image img;
    if (img.loadMemory(data, size)) {
        if (img.width <= 0 || img.height <= 0 || img.width > engine::Image::kMaxSide ||
            img.height > engine::Image::kMaxSide || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4)
            abort();
        // a picture said to be opaque has no pixel that premultiplying would change
        if (!img.hasAlpha)
            for (size_t i = 3; i < img.rgba.size(); i += 4)
                if (img.rgba[i] != 0xFF) abort();
        img.premultiply();
    }
    return 0;
}
