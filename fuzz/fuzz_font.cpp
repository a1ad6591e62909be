// Font files: loading a face and laying out and drawing text with it.
#include "FuzzSupport.h"
#include "engine/text/FreeTypeRasterizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput("font.ttf", data, size);
    engine::FreeTypeRasterizer fonts;  // a fresh one: it keeps the faces it loaded
    engine::TextStyle style;
    style.font = path;
    style.size = 1 + float(size % 61);
    style.boxWidth = size % 3 ? 0 : 120;
    style.hAlign = engine::TextHAlign(size % 3);
    engine::Image img;
    if (fonts.render("Pemo's Vorlin \xc3\xa9\n12", style, img)) {
        if (img.width <= 0 || img.height <= 0 || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) abort();
    }
    float w = 0, h = 0;
    fonts.measure("Ab", style, w, h);
    return 0;
}
