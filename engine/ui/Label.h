/*
 * Declares a sprite whose picture is made from a string. The create functions fix the mode for
 * good: a label with charMap_ set draws from atlas_, the others from rendered_. Changes to text or
 * style go through setters, because these also trigger the refresh that keeps size and picture in
 * step.
 */
#pragma once
#include <string>

#include "engine/node/Sprite.h"
#include "engine/text/FontRasterizer.h"

namespace engine {

// Text in a system font or a ".ttf" file, drawn through the font rasterizer; or digits
// from a character-map picture.
class Label : public Sprite {
public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlign hAlign = TextHAlign::LEFT, TextVAlign vAlign = TextVAlign::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                const Size& dimensions = Size::ZERO, TextHAlign hAlign = TextHAlign::LEFT,
                                TextVAlign vAlign = TextVAlign::TOP);
    // Glyphs of itemWidth x itemHeight in the picture, in order from startChar.
    static Label* createWithCharMap(const std::string& picture, int itemWidth, int itemHeight, int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& c);
    void setDimensions(float w, float h);
    void setAlignment(TextHAlign h, TextVAlign v = TextVAlign::TOP);
    void setSystemFontSize(float s);
    float getSystemFontSize() const { return style_.size; }
    const std::string& getFontName() const { return style_.font; }
    bool isCharMap() const { return charMap_; }
    void draw(Renderer* renderer, const AffineTransform& transform) override;
    ~Label() override;

private:
    Label() = default;
    // Const, so it writes the mutable fields directly and the inherited ones through a const_cast.
    void refresh() const;
    std::string text_;
    TextStyle style_;
    bool charMap_ = false;
    // Retained; null unless the label is a character map.
    Texture2D* atlas_ = nullptr;
    int itemW_ = 0, itemH_ = 0, startChar_ = 0;
    // Starts true so that the first setString is not skipped as unchanged.
    mutable bool dirty_ = true;
    // Owned texture of the last rendering; null while the size is just an estimate.
    mutable Texture2D* rendered_ = nullptr;
};

}  // namespace engine
