#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/image/Image.h"

namespace engine {

enum class TextHAlign { LEFT, CENTER, RIGHT };
enum class TextVAlign { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string font = "Arial";  // a system font name or a ".ttf" path
    float size = 24;             // pixel size
    float boxWidth = 0, boxHeight = 0;  // 0: fit to the text
    TextHAlign hAlign = TextHAlign::LEFT;
    TextVAlign vAlign = TextVAlign::TOP;
};

// Renders UTF-8 text into a white-on-transparent RGBA image (colour is applied when drawn).
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // Fills out (width/height = text box); false when no font could be found.
    virtual bool render(const std::string& utf8, const TextStyle& style, Image& out) = 0;
    // Size the text takes, without rendering.
    virtual bool measure(const std::string& utf8, const TextStyle& style, float& width, float& height) = 0;

    static void setInstance(std::unique_ptr<FontRasterizer> r);
    static FontRasterizer* instance();  // may be null: labels then estimate their size
};

}  // namespace engine
