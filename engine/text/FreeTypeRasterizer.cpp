/*
 * Turns UTF-8 text into a white image whose alpha is the glyph coverage, with FreeType drawing and
 * fontconfig finding the fonts. Measuring and rendering both go through layout(), which decodes
 * the text, picks a face for each character, breaks lines and fixes the box, so the two agree on
 * where lines break. faces_ owns the open faces; the lookup maps hold plain pointers to them, and
 * a stored null remembers a failed search. A face carries its current size and last loaded glyph
 * as state, so the entry points take mutex_ once and the helpers they call rely on it being held.
 */
#include "engine/text/FreeTypeRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// stat follows links, so a link to a font counts, while a directory does not.
bool fileExists(const std::string& p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Decides whether primaryFace treats a name as a file or as a family: "Title.TTF" is a file,
// "Arial" is not. The cast matters because tolower is undefined for negative char values.
bool isFontFile(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Jamo, compatibility Jamo and the precomposed syllables.
bool isHangul(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}
bool isKana(uint32_t c) { return c >= 0x3040 && c <= 0x30FF; }
bool isHan(uint32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}
// Wide characters: a line may break before or after any of them.
bool isWide(uint32_t c) {
    // Adds CJK punctuation and the full-width forms to the three scripts. This serves line
    // breaking only; the real widths come from the font's advances.
    return isHangul(c) || isKana(c) || isHan(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}
// The no-break space U+00A0 is left out, so a line neither breaks after it nor has it trimmed at
// its end.
bool isSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Live rasterizers; the last one to go shuts fontconfig down (it frees its caches).
std::mutex& fcMutex() {
    static std::mutex m;
    return m;
}
// Read and changed only under fcMutex(), since each rasterizer has its own mutex_ and fontconfig's
// state belongs to the process.
int fcUsers = 0;

// fontconfig's best scalable file for the pattern that has cp (0: any).
bool matchFile(FcPattern* pat, uint32_t cp, std::string& file, int& index) {
    // Takes over pat and destroys it before returning, so a caller must not use it again. Both
    // substitutions have to be done before the sort, which expects a completed pattern.
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    // The set is ordered best match first, so the first font that passes the tests wins. FcFalse
    // keeps fonts that add no new characters to those before them.
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcPattern* f = set->fonts[i];
        if (cp) {
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, cp)) continue;
        }
        FcChar8* path = nullptr;
        if (FcPatternGetString(f, FC_FILE, 0, &path) != FcResultMatch || !path) continue;
        int idx = 0;
        FcPatternGetInteger(f, FC_INDEX, 0, &idx);
        // The path belongs to the font set, so it is copied before the set is destroyed.
        file = reinterpret_cast<const char*>(path);
        index = idx;
        found = true;
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(pat);
    return found;
}

}  // namespace

// If FreeType does not start, lib_ stays null, loadFace returns null for every file and layout()
// fails. The fontconfig user is counted even then, because the destructor always takes one away.
FreeTypeRasterizer::FreeTypeRasterizer() {
    if (FT_Init_FreeType(&lib_) != 0) {
        lib_ = nullptr;
        log("FreeTypeRasterizer: FreeType failed to start");
    }
    std::lock_guard<std::mutex> lock(fcMutex());
    if (fcUsers++ == 0) FcInit();
}

FreeTypeRasterizer::~FreeTypeRasterizer() {
    // Faces go before the library, because FT_Done_FreeType frees the faces still open and closing
    // them afterwards would free them twice.
    for (auto& f : faces_) FT_Done_Face(f->face);
    faces_.clear();
    if (lib_) FT_Done_FreeType(lib_);
    std::lock_guard<std::mutex> lock(fcMutex());
    if (--fcUsers == 0) FcFini();
}

bool FreeTypeRasterizer::ok() {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultFace() != nullptr;
}

// A malformed sequence gives U+FFFD and moves on by a single byte, so decoding picks up again at
// the next valid lead byte. The two bytes E2 82, cut off before their third, give two U+FFFD.
std::vector<uint32_t> FreeTypeRasterizer::decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        // The high bits of the lead byte give the length. E2 82 AC: E2 means 3 bytes and leaves 2,
        // then 82 makes it 0x82 and AC makes it 0x20AC.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Smallest code point allowed for each length, which rejects overlong forms: C0 AF decodes
        // to 0x2F, below the 0x80 that two bytes must reach.
        const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (bad || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

FreeTypeRasterizer::Face* FreeTypeRasterizer::loadFace(const std::string& file, int index) {
    if (!lib_) return nullptr;
    // The index is part of the key because one .ttc file holds several faces.
    const std::string key = file + "#" + std::to_string(index);
    auto it = byFile_.find(key);
    if (it != byFile_.end()) return it->second;
    FT_Face face = nullptr;
    Face* result = nullptr;
    if (FT_New_Face(lib_, file.c_str(), index, &face) == 0) {
        if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        auto f = std::make_unique<Face>();
        f->face = face;
        f->file = file;
        result = f.get();
        // The vector holds pointers, so its growth does not move a Face and the ones handed out
        // stay good.
        faces_.push_back(std::move(f));
    }
    // A failed open is stored as null, so a bad file is not opened again.
    byFile_[key] = result;
    return result;
}

FreeTypeRasterizer::Face* FreeTypeRasterizer::defaultFace() {
    if (defaultTried_) return default_;
    // Set before the search, so that a miss is remembered too and the query and its log line
    // happen once.
    defaultTried_ = true;
    std::string file;
    int index = 0;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    if (matchFile(pat, 'A', file, index)) default_ = loadFace(file, index);
    if (!default_) log("FreeTypeRasterizer: no default font");
    return default_;
}

// The result is cached under the requested name even when it is the default face, so a missing
// font is searched for once.
FreeTypeRasterizer::Face* FreeTypeRasterizer::primaryFace(const std::string& font) {
    auto it = byFont_.find(font);
    if (it != byFont_.end()) return it->second;
    Face* f = nullptr;
    if (isFontFile(font)) {
        std::string path = font;
        if (!fileExists(path)) path = FileUtils::getInstance()->fullPathForFilename(font);
        if (fileExists(path)) f = loadFace(path, 0);
        if (!f) logMissingOnce(font);
    } else if (!font.empty()) {
        std::string file;
        int index = 0;
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.c_str()));
        // With cp 0 no character is required. fontconfig sorts by closeness, so a family that is
        // not installed normally gives a substitute rather than no match.
        if (matchFile(pat, 0, file, index)) f = loadFace(file, index);
    }
    if (!f) f = defaultFace();
    byFont_[font] = f;
    return f;
}

FreeTypeRasterizer::Face* FreeTypeRasterizer::fallbackFace(uint32_t cp) {
    auto it = byCodepoint_.find(cp);
    if (it != byCodepoint_.end()) return it->second;
    Face* found = nullptr;
    // Fallbacks chosen earlier for the same script first: one fontconfig query per script, not per character.
    const int script = isHangul(cp) ? 1 : isKana(cp) ? 2 : isHan(cp) ? 3 : 0;
    // Once U+AC00 has brought in a font, U+AC01 is usually found here with a glyph lookup alone.
    // Group 0 is shared by everything outside the three scripts.
    std::vector<Face*>& known = fallbacks_[script];
    for (Face* f : known) {
        if (FT_Get_Char_Index(f->face, cp) != 0) { found = f; break; }
    }
    if (!found) {
        std::string file;
        int index = 0;
        FcPattern* pat = FcPatternCreate();
        const char* lang = isHangul(cp) ? "ko" : isKana(cp) ? "ja" : isHan(cp) ? "zh-cn" : nullptr;
        if (isHangul(cp)) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK KR"));
        else if (isHan(cp)) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
        // Families are preferred in the order they are added, so this one only stands in when the
        // CJK family named above is not installed.
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, cp);
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcCharSetDestroy(cs);
        if (matchFile(pat, cp, file, index)) {
            Face* f = loadFace(file, index);
            // The face is asked again because glyphs are looked up through its active character
            // map, which may lack what fontconfig lists.
            if (f && FT_Get_Char_Index(f->face, cp) != 0) {
                found = f;
                known.push_back(f);
            }
        }
    }
    byCodepoint_[cp] = found;
    return found;
}

// The glyph index is valid only in the face returned with it. Index 0 means that no font has the
// character; the result is then primary, which is null if no font was found at all.
FreeTypeRasterizer::Face* FreeTypeRasterizer::faceFor(uint32_t cp, Face* primary, unsigned& glyph) {
    glyph = primary ? FT_Get_Char_Index(primary->face, cp) : 0;
    if (glyph) return primary;
    if (Face* f = fallbackFace(cp)) {
        glyph = FT_Get_Char_Index(f->face, cp);
        return f;
    }
    return primary;  // its "missing glyph" box
}

// Faces are shared between styles, so this must come before loading a glyph or reading metrics. A
// bitmap font without the wanted size gets its first fixed size; px is recorded even so, which
// avoids trying again on each call.
void FreeTypeRasterizer::setSize(Face* f, int px) {
    if (f->pixelSize == px) return;
    if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(px)) != 0 && f->face->num_fixed_sizes > 0)
        FT_Select_Size(f->face, 0);
    f->pixelSize = px;
}

bool FreeTypeRasterizer::layout(const std::string& utf8, const TextStyle& style, Layout& out) {
    Face* primary = primaryFace(style.font);
    if (!primary) return false;
    // Rounded to whole pixels and at least 1: 12.5 gives 13 and 0.2 gives 1. render() repeats this
    // sum, and the two must agree or glyphs would not fit their advances.
    const int px = std::max(1, int(std::lround(style.size)));
    const float maxWidth = style.boxWidth > 0 ? style.boxWidth : 0.0f;

    // Begins with the primary face, so empty text still gets a line height.
    std::vector<Face*> used{primary};
    out.lines.assign(1, Line());
    // Width without the spaces at the end: advances 10, 5, 5 with two trailing spaces give 20 - 10
    // = 10. Centred and right-aligned lines depend on this, or they would sit too far left.
    auto lineWidth = [](const Line& l) {
        float w = 0, trailing = 0;
        for (const Glyph& g : l.glyphs) {
            w += g.advance;
            trailing = isSpace(g.cp) ? trailing + g.advance : 0;
        }
        return w - trailing;
    };
    float x = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            out.lines.emplace_back();
            x = 0;
            continue;
        }
        if (cp == '\t') cp = ' ';
        Glyph g;
        g.cp = cp;
        g.face = faceFor(cp, primary, g.index);
        setSize(g.face, px);
        if (FT_Load_Glyph(g.face->face, g.index, FT_LOAD_DEFAULT) == 0)
            g.advance = float(g.face->face->glyph->advance.x) / 64.0f;
        if (std::find(used.begin(), used.end(), g.face) == used.end()) used.push_back(g.face);

        Line* line = &out.lines.back();
        // A space never causes a break; it may run past the edge and is trimmed from the width. An
        // empty line accepts any glyph, even one wider than the box, so wrapping always moves
        // forward.
        if (maxWidth > 0 && !isSpace(cp) && !line->glyphs.empty() && x + g.advance > maxWidth) {
            // Break at the last opportunity: after a space, or around a wide character.
            size_t cut = 0;
            // Walks back from the end. With "ab cd" on the line and e not fitting, i = 5 and 4
            // offer no break and i = 3 follows the space: "ab " stays, and "cd" moves down to be
            // joined by e.
            for (size_t i = line->glyphs.size(); i > 0; --i) {
                const uint32_t prev = line->glyphs[i - 1].cp;
                const uint32_t next = i < line->glyphs.size() ? line->glyphs[i].cp : cp;
                if (isSpace(prev) || isWide(prev) || isWide(next)) { cut = i; break; }
            }
            if (cut == 0) cut = line->glyphs.size();  // one long word: break inside it
            Line next;
            next.glyphs.assign(line->glyphs.begin() + long(cut), line->glyphs.end());
            line->glyphs.resize(cut);
            // A wrapped line starts at its first visible character.
            size_t lead = 0;
            while (lead < next.glyphs.size() && isSpace(next.glyphs[lead].cp)) ++lead;
            next.glyphs.erase(next.glyphs.begin(), next.glyphs.begin() + long(lead));
            out.lines.push_back(std::move(next));
            line = &out.lines.back();
            x = 0;
            // The pen restarts after the glyphs carried over, not at 0.
            for (const Glyph& q : line->glyphs) x += q.advance;
        }
        line->glyphs.push_back(g);
        x += g.advance;
    }

    float ascent = 0, descent = 0, height = 0;
    for (Face* f : used) {
        // The primary face may not have been sized yet, as when the text is empty.
        setSize(f, px);
        const FT_Size_Metrics& m = f->face->size->metrics;
        ascent = std::max(ascent, float(m.ascender) / 64.0f);
        // FreeType gives the descender as a negative number below the baseline, in 1/64 pixel like
        // the other metrics.
        descent = std::max(descent, -float(m.descender) / 64.0f);
        height = std::max(height, float(m.height) / 64.0f);
    }
    out.ascent = std::ceil(ascent);
    // One height for all lines, taken over every face used. Ascent 22.3, descent 5.2 and height
    // 26.9 give max(26.9, 27.5), rounded up to 28.
    out.lineHeight = std::ceil(std::max(height, ascent + descent));
    float widest = 0;
    for (Line& l : out.lines) {
        l.width = lineWidth(l);
        widest = std::max(widest, l.width);
    }
    const float w = std::ceil(style.boxWidth > 0 ? style.boxWidth : widest);
    const float h = std::ceil(style.boxHeight > 0 ? style.boxHeight : out.lineHeight * float(out.lines.size()));
    // a font's metrics are the file's word: a damaged one must not size a picture of gigabytes
    const float side = float(kMaxTextSide);
    // Written as "not within" so that a NaN is refused too. The widest line and the line metrics
    // are tested beside the box because a fixed box does not limit them, and render() turns them
    // into int positions.
    if (!(w <= side) || !(h <= side) || !(widest <= side) || !(out.lineHeight <= side) || !(out.ascent <= side)) {
        logOnce("text in " + style.font + " refused: larger than " + std::to_string(kMaxTextSide) + " pixels a side");
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    return true;
}

bool FreeTypeRasterizer::measure(const std::string& utf8, const TextStyle& style, float& width, float& height) {
    std::lock_guard<std::mutex> lock(mutex_);
    Layout l;
    if (!layout(utf8, style, l)) return false;
    width = float(l.width);
    height = float(l.height);
    return true;
}

bool FreeTypeRasterizer::render(const std::string& utf8, const TextStyle& style, Image& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    Layout l;
    if (!layout(utf8, style, l)) return false;
    // Empty text has width 0, but the image still gets at least one pixel each way.
    out.width = std::max(1, l.width);
    out.height = std::max(1, l.height);
    // Transparent pixels stay white as well, so filtering at glyph edges blends in no dark colour.
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 0;

    const float textH = l.lineHeight * float(l.lines.size());
    float top = 0;
    // Negative when the text is taller than the box; the rows outside are then skipped below. A
    // box of 100 with three lines of 28 gives (100 - 84) / 2 = 8.
    if (style.vAlign == TextVAlign::CENTER) top = std::floor((float(out.height) - textH) / 2);
    else if (style.vAlign == TextVAlign::BOTTOM) top = float(out.height) - textH;

    const int px = std::max(1, int(std::lround(style.size)));
    for (size_t li = 0; li < l.lines.size(); ++li) {
        const Line& line = l.lines[li];
        float x = 0;
        if (style.hAlign == TextHAlign::CENTER) x = std::floor((float(out.width) - line.width) / 2);
        else if (style.hAlign == TextHAlign::RIGHT) x = float(out.width) - line.width;
        // With top 8, ascent 23 and line height 28, the second line's baseline is 8 + 23 + 28 =
        // 59.
        const int baseline = int(top + l.ascent + l.lineHeight * float(li));
        for (const Glyph& g : line.glyphs) {
            setSize(g.face, px);
            if (!isSpace(g.cp) && FT_Load_Glyph(g.face->face, g.index, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = g.face->face->glyph;
                const FT_Bitmap& bm = slot->bitmap;
                // Only the drawing position is rounded; x keeps its fraction, so rounding errors
                // do not add up along the line.
                const int gx = int(std::lround(x)) + slot->bitmap_left;
                const int gy = baseline - slot->bitmap_top;
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const int y = gy + int(row);
                    if (y < 0 || y >= out.height) continue;
                    // pitch is the step in bytes from row to row, which can be more than the
                    // pixels need.
                    const unsigned char* src = bm.buffer + long(row) * bm.pitch;
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const int xx = gx + int(col);
                        if (xx < 0 || xx >= out.width) continue;
                        unsigned cov = 0;
                        // Mono bitmaps hold eight pixels a byte, highest bit first: column 10 is
                        // byte 1, mask 0x20. Other pixel modes leave cov at 0 and draw nothing.
                        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) cov = src[col];
                        else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) cov = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                        uint8_t& a = out.rgba[(size_t(y) * out.width + xx) * 4 + 3];
                        // Neighbouring glyph boxes can overlap; keeping the larger value stops the
                        // empty part of one from erasing the other.
                        a = uint8_t(std::max<unsigned>(a, cov));
                    }
                }
            }
            x += g.advance;
        }
    }
    return true;
}

// Counts fallback fonts too, so true does not mean that the named font itself has the character.
bool FreeTypeRasterizer::hasGlyph(uint32_t codepoint, const std::string& font) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* primary = primaryFace(font);
    unsigned glyph = 0;
    faceFor(codepoint, primary, glyph);
    return glyph != 0;
}

std::string FreeTypeRasterizer::fontFileFor(uint32_t codepoint, const std::string& font) {
    std::lock_guard<std::mutex> lock(mutex_);
    unsigned glyph = 0;
    // When no font has the character this is still the primary face's file, so use hasGlyph() to
    // test for coverage.
    Face* f = faceFor(codepoint, primaryFace(font), glyph);
    return f ? f->file : std::string();
}

}  // namespace engine
