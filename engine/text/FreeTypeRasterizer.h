#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/text/FontRasterizer.h"

namespace engine {

// FreeType + fontconfig text. A ".ttf"/".otf"/".ttc" font is a file (as given, else under
// the content root; missing: logged once, the default font is used); any other name is
// matched through fontconfig. Code points the font lacks come from a fallback font that
// fontconfig finds for them (CJK: by language and charset).
class FreeTypeRasterizer : public FontRasterizer {
public:
    FreeTypeRasterizer();
    ~FreeTypeRasterizer() override;
    FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
    FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

    // Text whose picture would be larger than this a side is refused (render and measure fail).
    static constexpr int kMaxTextSide = 4096;

    // FreeType is up and a default font was found.
    bool ok();
    bool render(const std::string& utf8, const TextStyle& style, Image& out) override;
    bool measure(const std::string& utf8, const TextStyle& style, float& width, float& height) override;

    // Whether the face chosen for the code point (the font's own, else a fallback) has a real glyph.
    bool hasGlyph(uint32_t codepoint, const std::string& font = "Arial");
    // File of the face chosen for the code point; "" when none.
    std::string fontFileFor(uint32_t codepoint, const std::string& font = "Arial");

    static std::vector<uint32_t> decodeUtf8(const std::string& s);

private:
    struct Face {
        FT_Face face = nullptr;
        std::string file;
        int pixelSize = 0;
    };
    struct Glyph {
        Face* face = nullptr;
        unsigned index = 0;
        uint32_t cp = 0;
        float advance = 0;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        float ascent = 0, lineHeight = 0;
        int width = 0, height = 0;
    };

    Face* loadFace(const std::string& file, int index);
    Face* primaryFace(const std::string& font);
    Face* defaultFace();
    Face* fallbackFace(uint32_t cp);
    Face* faceFor(uint32_t cp, Face* primary, unsigned& glyph);
    void setSize(Face* f, int px);
    bool layout(const std::string& utf8, const TextStyle& style, Layout& out);

    FT_Library lib_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<std::string, Face*> byFile_;
    std::map<std::string, Face*> byFont_;
    std::map<uint32_t, Face*> byCodepoint_;  // fallback choice, nullptr = none
    std::map<int, std::vector<Face*>> fallbacks_;  // by script
    Face* default_ = nullptr;
    bool defaultTried_ = false;
};

}  // namespace engine
