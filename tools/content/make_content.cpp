// pemo_content: builds the placeholder content pack from content/manifest.txt.
//
//   pemo_content MANIFEST OUTDIR
//
// Every entry of the manifest becomes a file under OUTDIR (see the manifest's header for what
// each kind gives); a file that exists next to the manifest under the entry's path is copied
// instead. The manifest itself is copied to OUTDIR/manifest.txt. Files are rewritten only when
// their bytes change; files an earlier run made that the manifest no longer names are removed
// (only those: the list is kept in OUTDIR/.files). OUTDIR/.stamp is touched last.
#include <stb/stb_image_write.h>
#include <zlib.h>
extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/content/ContentManifest.h"
#include "engine/base/log.h"
#include "engine/platform/LibraryLogs.h"
#include "engine/image/Image.h"
#include "engine/text/FreeTypeRasterizer.h"
#include "tools/content/TestVideo.h"

namespace fs = std::filesystem;
using content::ContentManifest;
using engine::Image;
using Entry = ContentManifest::Entry;
using Kind = ContentManifest::Kind;
using Bytes = std::string;

namespace {

// Shared by tone and chord, which turn seconds into sample counts with it, and by wav, which
// writes it into the header. Changing it here keeps pitch, length and header in step.
constexpr int kSampleRate = 22050;
constexpr float kPi = 3.14159265358979f;

// Guards g_written and the error lines of complain, both reached from several worker threads at
// once. The two counters below are atomic, so they can be read without it.
std::mutex g_outMutex;
std::set<std::string> g_written;  // relative paths made by this run
// Anything above zero makes main return 1 and leave .stamp untouched.
std::atomic<int> g_failures{0};
std::atomic<int> g_changed{0};

// Reports a failure but lets the run go on: the other entries are still made, and main looks at
// the count at the end. It takes g_outMutex, so it must not be called with that lock held.
void complain(const std::string& m) {
    std::lock_guard<std::mutex> lock(g_outMutex);
    std::fprintf(stderr, "pemo_content: %s\n", m.c_str());
    ++g_failures;
}

// 32-bit FNV-1a. Colours and pitches are drawn from it, so it has to give the same value on every
// run and platform, which std::hash does not promise; otherwise unchanged entries would produce
// new bytes and be rewritten.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Returns false and leaves `out` alone when the file cannot be opened. Callers use that as their
// test for whether a file exists, as with given files, font candidates and the old .files list.
bool readFile(const fs::path& p, Bytes& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Writes OUTDIR/rel unless it already holds exactly these bytes.
void emit(const fs::path& outDir, const std::string& rel, const Bytes& bytes) {
    const fs::path p = outDir / rel;
    {
        // Recorded before the comparison below, so a file that is already up to date still counts
        // as made by this run and removeStale keeps it. The lock covers just the insert, which
        // lets workers read and write their files in parallel.
        std::lock_guard<std::mutex> lock(g_outMutex);
        g_written.insert(rel);
    }
    Bytes old;
    // Leaving early keeps the file's modification time, so tools that go by timestamps see no
    // change. A missing file fails readFile and is written even when `bytes` is empty.
    if (readFile(p, old) && old == bytes) return;
    std::error_code ec;
    // The error code is ignored on purpose of flow: if the folder could not be made, opening the
    // stream fails and is reported below.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) complain("cannot write " + p.string());
    ++g_changed;
}

// ------------------------------------------------------------------------------- pictures

struct Rgb {
    // Channels run from 0 to 1 and are turned into 0..255 by byte(). There is no alpha here;
    // fillRect and blendText take it from elsewhere.
    float r = 1, g = 1, b = 1;
};

// Hue is given in turns, so 0 and 1 are both red. For example h = 0.5, s = 0.4, v = 0.92 gives
// sector i = 3 with f = 0, hence p = 0.552 and q = 0.92, and the result {0.552, 0.92, 0.92}, a
// pale cyan.
Rgb hsv(float h, float s, float v) {
    h = std::fmod(h, 1.0f) * 6;
    const int i = int(h);
    const float f = h - float(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

uint8_t byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Starts as fully transparent black, which is what remains between the frames of a sheet.
Image blank(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return img;
}

// The rectangle is half-open: x1 and y1 are the first column and row not painted. It replaces
// pixels, alpha included, with no blending.
void fillRect(Image& img, int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    // Clipping to the image keeps the pixel index in range. A rectangle that ends up empty or
    // inverted simply skips the loops.
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(img.width, x1), y1 = std::min(img.height, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(a);
        }
}

// Lays `text` over img at (x, y) in colour c, by the text's coverage.
void blendText(Image& img, const Image& text, int x, int y, Rgb c) {
    for (int ty = 0; ty < text.height; ++ty)
        for (int tx = 0; tx < text.width; ++tx) {
            const int px = x + tx, py = y + ty;
            // Captions are placed by their centre, so parts may fall outside the image; those
            // pixels are dropped one by one.
            if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
            // Just the alpha channel of the rendered text is used, as coverage; its own colour is
            // ignored in favour of c.
            const float a = text.rgba[(size_t(ty) * text.width + tx) * 4 + 3] / 255.0f;
            if (a <= 0) continue;
            uint8_t* p = &img.rgba[(size_t(py) * img.width + px) * 4];
            p[0] = byte(p[0] / 255.0f * (1 - a) + c.r * a);
            p[1] = byte(p[1] / 255.0f * (1 - a) + c.g * a);
            p[2] = byte(p[2] / 255.0f * (1 - a) + c.b * a);
            // Taking the larger alpha keeps an opaque card opaque under the soft edges of the
            // letters.
            p[3] = std::max(p[3], byte(a));
        }
}

// Points at a local of main, which sets it before the workers start and joins them before it goes
// away. It stays null when no font was found, and writeCaption then draws nothing.
engine::FreeTypeRasterizer* g_fonts = nullptr;

// Breaks a file name into lines no wider than `width` at '_', '.' and '-' (kept at the line end).
std::vector<std::string> wrapName(const std::string& text, float width, const engine::TextStyle& style) {
    std::vector<std::string> out;
    // Line breaks already in the text come first: makePicture puts the size on a line of its own
    // this way. An empty line yields no output line.
    for (const std::string& para : [&] {
             std::vector<std::string> v;
             std::istringstream in(text);
             for (std::string l; std::getline(in, l);) v.push_back(l);
             return v;
         }()) {
        std::vector<std::string> pieces;
        std::string cur;
        for (char ch : para) {
            cur += ch;
            // A separator closes the piece it belongs to, so "btn_ok.png" becomes "btn_", "ok."
            // and "png". Spaces count as well, although they are no part of most file names.
            if (ch == '_' || ch == '.' || ch == '-' || ch == ' ') {
                pieces.push_back(cur);
                cur.clear();
            }
        }
        if (!cur.empty()) pieces.push_back(cur);
        std::string line;
        for (const std::string& piece : pieces) {
            float w = 0, h = 0;
            // The first piece of a line is taken without measuring, so a piece wider than `width`
            // gets through whole, and writeCaption has to check the rendered width itself. If
            // measuring fails, the piece joins the current line.
            if (!line.empty() && g_fonts->measure(line + piece, style, w, h) && w > width) {
                out.push_back(line);
                line = piece;
            } else {
                line += piece;
            }
        }
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// Writes the text centred on the card, as large as fits (nothing when it cannot be read).
void writeCaption(Image& img, const std::string& text, int margin, Rgb ink) {
    if (!g_fonts || text.empty()) return;
    const float availW = float(img.width - 2 * margin), availH = float(img.height - 2 * margin);
    // Too little room for even the smallest size, so the search is not started.
    if (availW < 16 || availH < 8) return;
    engine::TextStyle style;
    style.hAlign = engine::TextHAlign::CENTER;
    // Tries sizes from large to small, each 15% below the last and rounded down, and stops under
    // 7. With availH = 100 the sizes are 20, 17, 14, 11, 9 and 7. The text is wrapped afresh for
    // each, since smaller letters allow longer lines. If none fits, the card stays without a
    // caption.
    for (float size = std::clamp(availH / 5, 9.0f, 40.0f); size >= 7; size = std::floor(size * 0.85f)) {
        style.size = size;
        std::vector<std::string> lines = wrapName(text, availW, style);
        std::vector<Image> rendered;
        bool fits = true;
        int total = 0;
        for (const std::string& l : lines) {
            Image t;
            // All lines are rendered before the first is blended, so giving up here or moving on
            // to a smaller size leaves no half-drawn caption on the card.
            if (!g_fonts->render(l, style, t)) return;
            if (t.width > availW) fits = false;
            total += t.height;
            rendered.push_back(std::move(t));
        }
        if (!fits || total > availH) continue;
        // The block of lines is centred by its total height; each line is then centred by its own
        // width.
        int y = (img.height - total) / 2;
        for (const Image& t : rendered) {
            blendText(img, t, (img.width - t.width) / 2, y, ink);
            y += t.height;
        }
        return;
    }
}

// A card: the path's colour, a darker border, the caption in the middle.
Image card(int w, int h, const std::string& colourKey, const std::string& caption) {
    // One hash gives both hue and saturation, from different bits: hue in whole degrees,
    // saturation from 0.35 to 0.54. Brightness is fixed, so the darker border and ink keep the
    // same contrast on every card.
    const uint32_t hash = hashOf(colourKey);
    const Rgb fill = hsv(float(hash % 360) / 360.0f, 0.35f + float((hash >> 9) % 20) / 100.0f, 0.92f);
    const Rgb border{fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f};
    const Rgb ink{fill.r * 0.22f, fill.g * 0.22f, fill.b * 0.22f};
    Image img = blank(w, h);
    // A thirtieth of the shorter side, kept between 1 and 6 pixels: a 256 x 128 card gets 128 / 30
    // = 4.
    const int b = std::clamp(std::min(w, h) / 30, 1, 6);
    fillRect(img, 0, 0, w, h, border);
    // Painted over the border colour, leaving a frame b pixels wide. On a card one or two pixels
    // across this rectangle is empty and the whole card shows the border colour.
    fillRect(img, b, b, w - b, h - b, fill);
    if (w >= 24 && h >= 14) writeCaption(img, caption, b + 2, ink);
    return img;
}

// Callback for stb, which hands over the JPEG in several portions; ctx is the Bytes they are
// appended to in order.
void appendBytes(void* ctx, void* data, int size) {
    static_cast<Bytes*>(ctx)->append(static_cast<const char*>(data), size_t(size));
}

// Most significant byte first, as PNG wants it: 258 is appended as 00 00 01 02. The helpers inside
// wav write the opposite order.
void appendU32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xff);
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
// checksum covers type and data, which is why `start` is taken after the length has been written.
// Empty data is valid and is used for IEND.
void appendChunk(Bytes& png, const char* type, const Bytes& data) {
    appendU32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.append(type, 4);
    png += data;
    appendU32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(&png[start]), uInt(png.size() - start))));
}

// RGBA PNG through zlib (much quicker than stb's own deflate on large cards).
Bytes encodePng(const Image& img) {
    Bytes raw;
    raw.reserve(size_t(img.height) * (size_t(img.width) * 4 + 1));
    for (int y = 0; y < img.height; ++y) {
        // Each row carries one filter byte ahead of its pixels, hence the + 1 in the reserve
        // above.
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(&img.rgba[size_t(y) * img.width * 4]), size_t(img.width) * 4);
    }
    // Goes into compress2 as the room available and comes back as the size really used, so
    // `packed` has to be cut down afterwards or the chunk would end in padding.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);
    Bytes header;
    appendU32(header, uint32_t(img.width));
    appendU32(header, uint32_t(img.height));
    header += char(8);  // bits per channel
    header += char(6);  // RGBA
    // Compression method, filter method and no interlacing. The count is spelled out because a
    // plain literal would end at its first zero byte.
    header += std::string(3, '\0');
    Bytes png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

// JPEG has no alpha channel, so the pixels are first repacked from four bytes to three;
// transparency is lost that way, which does not matter for opaque cards.
Bytes encodePicture(const Image& img, bool jpeg) {
    if (!jpeg) return encodePng(img);
    std::vector<uint8_t> rgb(size_t(img.width) * size_t(img.height) * 3);
    for (size_t i = 0, n = size_t(img.width) * size_t(img.height); i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = img.rgba[i * 4 + c];
    Bytes out;
    stbi_write_jpg_to_func(appendBytes, &out, img.width, img.height, 3, rgb.data(), 90);
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction is unsigned and would wrap for a string
    // shorter than `tail`.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// Drops the last extension but keeps the folder: "fx/coin.plist" becomes "fx/coin". Forward
// slashes are forced since the result is written into movie files and used as a relative name, and
// should be the same on every platform.
std::string stemOf(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / p.stem()).generic_string();
}

void makePicture(const fs::path& out, const Entry& e) {
    const int w = int(std::lround(e.size.width)), h = int(std::lround(e.size.height));
    // Derived entries bring their own caption text; others show their file name and, on a second
    // line, their size in pixels.
    const std::string caption =
        e.derived() ? e.text : fileName(e.path) + "\n" + std::to_string(w) + " x " + std::to_string(h);
    // The path serves as colour key, so a picture keeps its colour when its size or caption
    // changes.
    emit(out, e.path, encodePicture(card(w, h, e.path, caption), endsWith(e.path, ".jpg")));
}

// -------------------------------------------------------------------------------- sounds

Bytes wav(const std::vector<int16_t>& samples) {
    // WAV stores numbers least significant byte first, so appendU32 cannot be used here.
    auto u32 = [](Bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](Bytes& b, uint16_t v) {
        b += char(v & 0xff);
        b += char(v >> 8);
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    Bytes b = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36. One second of
    // sound has 22050 samples, so dataBytes = 44100 and this field holds 44136.
    u32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    u32(b, 16);
    u16(b, 1);  // PCM
    u16(b, 1);  // mono
    u32(b, kSampleRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // 16-bit mono and must change together with it.
    u32(b, kSampleRate * 2);
    u16(b, 2);
    u16(b, 16);
    b += "data";
    u32(b, dataBytes);
    for (int16_t s : samples) u16(b, uint16_t(s));
    return b;
}

// A soft tone: pitch from the path, quick attack, fading to silence at the end.
Bytes tone(const std::string& path, float seconds) {
    const uint32_t h = hashOf(path);
    // Moves up from 261.63 Hz in semitones, 0 to 24 of them, so every pitch lies within two
    // octaves and reaches at most about 1046.5 Hz.
    const float freq = 261.63f * std::pow(2.0f, float(h % 25) / 12.0f);
    // At least one sample, so the arrays and the division by n below hold for a length of zero
    // too.
    const int n = std::max(1, int(seconds * kSampleRate));
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSampleRate;
        // Ramps up over the first 10 ms, as a sudden start would be heard as a click.
        const float attack = std::min(1.0f, t / 0.01f);
        const float decay = 1.0f - float(i) / float(n);
        const float v = std::sin(2 * kPi * freq * t) + 0.3f * std::sin(4 * kPi * freq * t);
        // The two sines together stay within 1.3, so dividing by that and scaling by 0.25 bounds
        // the peak at about 8192, far from overflowing 16 bits. Squaring the decay makes the sound
        // drop quickly at first and trail off gently.
        s[size_t(i)] = int16_t(std::lround(v * attack * decay * decay * 0.25f * 32767 / 1.3f));
    }
    return wav(s);
}

// A chord that loops without a click: every partial and the pulse fit the length a whole number of times.
Bytes chord(const std::string& path, float seconds) {
    const uint32_t h = hashOf(path);
    const float root = 130.81f * std::pow(2.0f, float(h % 12) / 12.0f);
    const int n = std::max(1, int(std::lround(seconds * kSampleRate)));
    // Taken from the rounded sample count, not from `seconds`, because the loop point is where the
    // samples really end.
    const float length = float(n) / kSampleRate;
    // Moves a frequency to the nearest one with a whole number of cycles in the loop, and at least
    // one. For a 2 s loop 130.81 Hz makes 261.62 cycles, rounded to 262, which gives 131 Hz.
    auto fit = [&](float f) { return std::max(1.0f, std::round(f * length)) / length; };
    // Root, major third, fifth and octave in equal temperament: the factors are 4 and 7 semitones.
    // Each is fitted by itself, so the intervals shift slightly on short loops.
    const float partials[] = {fit(root), fit(root * 1.25992f), fit(root * 1.49831f), fit(root * 2)};
    const float pulse = fit(2.0f);
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / kSampleRate;
        float v = 0;
        for (float f : partials) v += std::sin(2 * kPi * f * t);
        // Swells between 0.4 and 1.0, about twice a second. It never goes negative, and the mean
        // of four sines stays within 1, so the samples peak below 7210.
        const float beat = 0.7f + 0.3f * std::cos(2 * kPi * pulse * t);
        s[size_t(i)] = int16_t(std::lround(v / 4 * beat * 0.22f * 32767));
    }
    return wav(s);
}

// -------------------------------------------------------------------------------- movies

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Writes just the text description. The PNG files it names are not drawn here; makeEntry draws the
// derived entries that belong to a movie as cards of their own.
void makeMovie(const fs::path& out, const Entry& e) {
    const std::string base = stemOf(e.path);
    std::ostringstream d;
    d << "# Placeholder movie " << fileName(e.path) << ", made by pemo_content.\n";
    d << "lwf 1\n";
    d << "size " << number(e.size.width) << " " << number(e.size.height) << "\n";
    d << "picture " << base << ".png\n";
    for (const auto& inst : e.instances) {
        d << "instance " << inst.name << "\n";
        // The picture name is built from movie and label without the instance, so two instances
        // with a label of the same name refer to the same file.
        for (const auto& l : inst.labels) d << "label " << l.name << " " << number(l.seconds) << " " << base << "_" << l.name << ".png\n";
    }
    emit(out, e.path, d.str());
}

// -------------------------------------------------------------------------------- sheets

std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}

// Opens the plist element and leaves it open: makeSheet and makeParticle each add one dict and the
// closing tag.
const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Paints every frame as a card on one transparent sheet and describes it in the plist in the same
// loop, so picture and coordinates come from the same whole-pixel values. It emits two files,
// which is why makeEntry skips the derived picture of a sheet.
void makeSheet(const fs::path& out, const Entry& e) {
    const int w = int(std::lround(e.size.width)), h = int(std::lround(e.size.height));
    Image sheet = blank(w, h);
    std::ostringstream p;
    p << kPlistHead << "<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const auto& f : e.frames) {
        const int fx = int(f.rect.origin.x), fy = int(f.rect.origin.y);
        const int fw = int(f.rect.size.width), fh = int(f.rect.size.height);
        // Coloured by the frame's name, not the sheet's path, so neighbouring frames can be told
        // apart and a frame looks the same in whichever sheet it appears.
        const Image c = card(fw, fh, f.name, f.name);
        // Copies row by row with no clipping, so each frame has to lie inside the sheet's size.
        // The target is offset by fx pixels in row fy + y, four bytes to a pixel.
        for (int y = 0; y < fh; ++y)
            std::copy_n(&c.rgba[size_t(y) * fw * 4], size_t(fw) * 4, &sheet.rgba[(size_t(fy + y) * w + fx) * 4]);
        const std::string sz = "{" + std::to_string(fw) + "," + std::to_string(fh) + "}";
        // Frames are stored untrimmed and unrotated, so the offset is zero and the source size
        // equals the frame size.
        p << "    <key>" << xmlEscape(f.name) << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>{{" << fx << "," << fy << "}," << sz << "}</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>rotated</key><false/>\n"
          << "      <key>sourceColorRect</key><string>{{0,0}," << sz << "}</string>\n"
          << "      <key>sourceSize</key><string>" << sz << "</string>\n"
          << "    </dict>\n";
    }
    const std::string picture = stemOf(e.path) + ".png";
    p << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
      << "    <key>format</key><integer>2</integer>\n"
      << "    <key>realTextureFileName</key><string>" << xmlEscape(fileName(picture)) << "</string>\n"
      << "    <key>size</key><string>{" << w << "," << h << "}</string>\n"
      << "    <key>textureFileName</key><string>" << xmlEscape(fileName(picture)) << "</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    emit(out, picture, encodePicture(sheet, false));
    emit(out, e.path, p.str());
}

// ----------------------------------------------------------------------------- particles

// White shapes with soft edges; the emitter's colours tint them.
Image particleTexture(const std::string& style, int size) {
    Image img = blank(size, size);
    // The centre lies between pixels for an even size: 64 gives 31.5. dx and dy then run from -1
    // to 1, with r = 1 at the middle of each side. The size has to be at least 2, as c is the
    // divisor.
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x - c) / c, dy = (y - c) / c;
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = 0, shade = 1;
            if (style == "stars") {
                const float ang = std::atan2(dy, dx);
                // The absolute cosine of 2.5 times the angle peaks five times in a full turn,
                // which gives five points. The outline moves between radius 0.45 in the notches
                // and 0.95 at the tips.
                const float edge = 0.45f + 0.5f * std::pow(std::abs(std::cos(2.5f * ang)), 3.0f);
                a = std::clamp((edge - r) * 8, 0.0f, 1.0f);
            } else if (style == "coins") {
                // Opaque up to a radius of about 0.84, then fading out at 0.92. The rim beyond 0.7
                // is drawn darker to suggest the edge of a coin.
                a = std::clamp((0.92f - r) * 12, 0.0f, 1.0f);
                shade = r > 0.7f ? 0.75f : 1.0f;
            } else if (style == "smoke") {
                // Two crossing sine waves shift the outline by up to 0.14 so the puff is not a
                // perfect circle; squaring the alpha then thins its edge.
                const float wobble = 0.08f * std::sin(dx * 9 + dy * 5) + 0.06f * std::sin(dy * 11 - dx * 3);
                a = std::clamp(1 - (r + wobble), 0.0f, 1.0f);
                a *= a;
            } else {  // sparkles, burst: round glow
                a = std::clamp(1 - r, 0.0f, 1.0f);
                // Smoothstep: flattens the fade at the centre and at the edge, so no ring shows
                // where it starts or ends.
                a = a * a * (3 - 2 * a);
            }
            uint8_t* p = &img.rgba[(size_t(y) * size + x) * 4];
            // Colour is written even where alpha is zero, so a renderer that filters the texture
            // does not mix black into the soft edges.
            p[0] = p[1] = p[2] = byte(shade);
            p[3] = byte(a);
        }
    return img;
}

std::string base64(const Bytes& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for inputs shorter than two bytes. Empty
    // input passes through everything and gives an empty string.
    for (; i + 2 < in.size(); i += 3) {
        // The casts through uint8_t matter: where char is signed, a byte of 0x80 or more would
        // extend its sign and spoil the neighbouring bits.
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        for (int k = 3; k >= 0; --k) out += table[(v >> (6 * k)) & 63];
    }
    // One byte left over gives two characters and two '=', two bytes give three and one '='. So
    // "M" becomes "TQ==", "Ma" becomes "TWE=", and "Man" needs no padding with "TWFu".
    if (i + 1 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Bytes gzip(const Bytes& in) {
    z_stream z{};
    // 15 is the largest window; adding 16 asks zlib for a gzip wrapper instead of its own. With no
    // header set, zlib stores a zero time in it, so equal input gives equal bytes and emit can
    // spot an unchanged file.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // Everything is compressed in a single call, so the buffer must hold the worst case from the
    // start.
    Bytes out(deflateBound(&z, uLong(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Anything but Z_STREAM_END means the stream is incomplete, and an empty result is returned in
    // place of a cut-off one.
    return rc == Z_STREAM_END ? out : Bytes();
}

// Values for one particle file; the names match the keys makeParticle writes. The defaults are a
// base that emitterFor adjusts, so changing one affects each style that does not set the field
// itself.
struct Emitter {
    int maxParticles = 50;
    // An emissionRate of zero means that makeParticle leaves the key out of the file.
    float duration = 0.3f, emissionRate = 0;
    int emitterType = 0;
    float angle = 90, angleVariance = 180, speed = 200, speedVariance = 60;
    float gravityx = 0, gravityy = -300;
    float radialAcceleration = 0, radialAccelVariance = 0, tangentialAcceleration = 0, tangentialAccelVariance = 0;
    float sourcePositionVariancex = 10, sourcePositionVariancey = 10;
    float particleLifespan = 1.0f, particleLifespanVariance = 0.3f;
    float startParticleSize = 32, startParticleSizeVariance = 8, finishParticleSize = 8, finishParticleSizeVariance = 4;
    // Red, green, blue and alpha, in the order of the channel names in makeParticle. No style sets
    // finishVar, so the final colour has no spread.
    float start[4] = {1, 1, 1, 1}, startVar[4] = {0, 0, 0, 0}, finish[4] = {1, 1, 1, 0}, finishVar[4] = {0, 0, 0, 0};
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendFuncSource = 770, blendFuncDestination = 1;
};

// Starts from the defaults and overrides what makes each style different. An unknown name ends in
// the last branch, as it does in particleTexture, so emitter and texture still match. "burst" has
// a branch here but shares the round glow there.
Emitter emitterFor(const std::string& style) {
    Emitter e;
    if (style == "stars") {
        e.maxParticles = 40, e.duration = 0.1f, e.emissionRate = 400;
        e.speed = 260, e.speedVariance = 90, e.gravityy = -350;
        e.particleLifespan = 1.2f, e.particleLifespanVariance = 0.4f;
        e.startParticleSize = 44, e.startParticleSizeVariance = 14, e.finishParticleSize = 12;
        const float s[4] = {1, 0.9f, 0.35f, 1}, sv[4] = {0, 0.1f, 0.3f, 0}, f[4] = {1, 1, 1, 0};
        // Arrays cannot be assigned to one another, so the colours are built as locals and copied
        // over.
        std::copy_n(s, 4, e.start), std::copy_n(sv, 4, e.startVar), std::copy_n(f, 4, e.finish);
        e.rotationStartVariance = 180, e.rotationEnd = 360, e.rotationEndVariance = 180;
    } else if (style == "coins") {
        e.maxParticles = 24, e.duration = 0.2f, e.emissionRate = 120;
        e.angleVariance = 50, e.speed = 300, e.speedVariance = 80, e.gravityy = -600;
        e.particleLifespan = 0.9f, e.particleLifespanVariance = 0.2f;
        e.startParticleSize = 36, e.startParticleSizeVariance = 6, e.finishParticleSize = -1;
        const float s[4] = {1, 0.82f, 0.2f, 1}, sv[4] = {0, 0.08f, 0.1f, 0}, f[4] = {1, 0.7f, 0.1f, 0};
        std::copy_n(s, 4, e.start), std::copy_n(sv, 4, e.startVar), std::copy_n(f, 4, e.finish);
        e.blendFuncDestination = 771;
    } else if (style == "burst") {
        e.maxParticles = 60, e.duration = 0.15f, e.emissionRate = 400;
        e.speed = 380, e.speedVariance = 120, e.gravityy = 0, e.radialAcceleration = -250;
        e.tangentialAcceleration = 40, e.tangentialAccelVariance = 80;
        e.particleLifespan = 0.7f, e.particleLifespanVariance = 0.2f;
        e.startParticleSize = 70, e.startParticleSizeVariance = 20, e.finishParticleSize = 0;
        const float s[4] = {1, 0.6f, 0.2f, 1}, sv[4] = {0, 0.2f, 0.2f, 0}, f[4] = {1, 0.95f, 0.8f, 0};
        std::copy_n(s, 4, e.start), std::copy_n(sv, 4, e.startVar), std::copy_n(f, 4, e.finish);
    } else if (style == "smoke") {
        e.maxParticles = 30, e.duration = 1.2f, e.emissionRate = 0;
        e.angleVariance = 25, e.speed = 30, e.speedVariance = 12, e.gravityy = 50;
        e.sourcePositionVariancex = 30, e.sourcePositionVariancey = 6;
        e.particleLifespan = 1.5f, e.particleLifespanVariance = 0.5f;
        e.startParticleSize = 40, e.startParticleSizeVariance = 10, e.finishParticleSize = 110, e.finishParticleSizeVariance = 20;
        const float s[4] = {0.85f, 0.85f, 0.85f, 0.55f}, sv[4] = {0.05f, 0.05f, 0.05f, 0.1f}, f[4] = {0.95f, 0.95f, 0.95f, 0};
        std::copy_n(s, 4, e.start), std::copy_n(sv, 4, e.startVar), std::copy_n(f, 4, e.finish);
        e.rotationStartVariance = 180, e.rotationEndVariance = 90;
        e.blendFuncDestination = 771;
    } else {  // sparkles: circling the emitter
        // The one style with emitterType 1, and the one that sets the radius and rotatePerSecond
        // fields, which stay zero for the others.
        e.maxParticles = 50, e.duration = 1.0f, e.emitterType = 1;
        e.maxRadius = 120, e.maxRadiusVariance = 20, e.minRadius = 0, e.rotatePerSecond = 180, e.rotatePerSecondVariance = 30;
        e.particleLifespan = 1.0f, e.particleLifespanVariance = 0.3f;
        e.startParticleSize = 24, e.startParticleSizeVariance = 8, e.finishParticleSize = 4;
        const float s[4] = {0.7f, 0.9f, 1, 1}, sv[4] = {0.2f, 0.1f, 0, 0}, f[4] = {1, 1, 1, 0};
        std::copy_n(s, 4, e.start), std::copy_n(sv, 4, e.startVar), std::copy_n(f, 4, e.finish);
    }
    return e;
}

void makeParticle(const fs::path& out, const Entry& e) {
    // Without any words the style is "stars", whereas a word that is not known leads to sparkles.
    const std::string style = e.words.empty() ? "stars" : e.words[0];
    const bool embedded = e.words.size() > 1 && e.words[1] == "embedded";
    const Emitter m = emitterFor(style);
    const std::string texture = stemOf(e.path) + ".png";
    const Bytes png = encodePicture(particleTexture(style, 64), false);

    std::ostringstream p;
    // Both write to the same stream, so the order of the calls below is the order of the keys in
    // the file. Keep it fixed: another order means other bytes, and every particle file would be
    // rewritten.
    auto real = [&](const char* key, float v) { p << "  <key>" << key << "</key><real>" << number(v) << "</real>\n"; };
    auto integer = [&](const char* key, int v) { p << "  <key>" << key << "</key><integer>" << v << "</integer>\n"; };
    static const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
    p << kPlistHead << "<dict>\n";
    integer("maxParticles", m.maxParticles);
    real("duration", m.duration);
    if (m.emissionRate > 0) real("emissionRate", m.emissionRate);
    integer("emitterType", m.emitterType);
    real("angle", m.angle);
    real("angleVariance", m.angleVariance);
    real("speed", m.speed);
    real("speedVariance", m.speedVariance);
    real("gravityx", m.gravityx);
    real("gravityy", m.gravityy);
    real("radialAcceleration", m.radialAcceleration);
    real("radialAccelVariance", m.radialAccelVariance);
    real("tangentialAcceleration", m.tangentialAcceleration);
    real("tangentialAccelVariance", m.tangentialAccelVariance);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("sourcePositionVariancex", m.sourcePositionVariancex);
    real("sourcePositionVariancey", m.sourcePositionVariancey);
    real("particleLifespan", m.particleLifespan);
    real("particleLifespanVariance", m.particleLifespanVariance);
    real("startParticleSize", m.startParticleSize);
    real("startParticleSizeVariance", m.startParticleSizeVariance);
    real("finishParticleSize", m.finishParticleSize);
    real("finishParticleSizeVariance", m.finishParticleSizeVariance);
    for (int c = 0; c < 4; ++c) {
        // Builds names such as "startColorRed" and "startColorVarianceRed". The temporary string
        // lives until the call is over, so passing its c_str is fine.
        real(("startColor" + std::string(channels[c])).c_str(), m.start[c]);
        real(("startColorVariance" + std::string(channels[c])).c_str(), m.startVar[c]);
        real(("finishColor" + std::string(channels[c])).c_str(), m.finish[c]);
        real(("finishColorVariance" + std::string(channels[c])).c_str(), m.finishVar[c]);
    }
    real("rotationStart", m.rotationStart);
    real("rotationStartVariance", m.rotationStartVariance);
    real("rotationEnd", m.rotationEnd);
    real("rotationEndVariance", m.rotationEndVariance);
    real("maxRadius", m.maxRadius);
    real("maxRadiusVariance", m.maxRadiusVariance);
    real("minRadius", m.minRadius);
    real("minRadiusVariance", m.minRadiusVariance);
    real("rotatePerSecond", m.rotatePerSecond);
    real("rotatePerSecondVariance", m.rotatePerSecondVariance);
    integer("blendFuncSource", m.blendFuncSource);
    integer("blendFuncDestination", m.blendFuncDestination);
    p << "  <key>textureFileName</key><string>" << xmlEscape(fileName(texture)) << "</string>\n";
    // The same PNG bytes that would otherwise be a file of their own, compressed and then encoded
    // as text. The texture name above is written in both cases.
    if (embedded) p << "  <key>textureImageData</key><string>" << base64(gzip(png)) << "</string>\n";
    p << "</dict>\n</plist>\n";
    // When an entry turns to "embedded", its PNG is no longer recorded as written, so removeStale
    // deletes the one from the run before.
    if (!embedded) emit(out, texture, png);
    emit(out, e.path, p.str());
}

// ---------------------------------------------------------------------------------- driver

// A short video at a quarter of the listed size (3 s at 24 frames a second) with a chord as its sound.
void makeVideo(const fs::path& out, const ContentManifest::Entry& e) {
    // Dividing and multiplying by 2 rounds down to an even number, and 16 is the floor, both of
    // which writeTestVideo asks for. 1280 x 720 becomes 320 x 180, and a height of 270 goes to 67
    // and then 66.
    const int w = std::max(16, int(e.size.width / 4) / 2 * 2), h = std::max(16, int(e.size.height / 4) / 2 * 2);
    // The extension is repeated at the end, as in "clip.mp4.part.mp4", because the encoder picks
    // the container by file name.
    const fs::path tmp = out / (e.path + ".part" + fs::path(e.path).extension().string());
    std::error_code ec;
    fs::create_directories(tmp.parent_path(), ec);
    Bytes bytes;
    // Encoded to a temporary file and read back, so the result can go through emit and an
    // unchanged video is not rewritten.
    if (!content::writeTestVideo(tmp.string(), w, h, 72, 24, true) || !readFile(tmp, bytes)) {
        complain(e.path + ": cannot encode the video");
    } else {
        emit(out, e.path, bytes);
    }
    // Runs after success and failure alike. With an error code passed in, a file that was never
    // created causes no exception.
    fs::remove(tmp, ec);
}

// Makes one entry and may run on several threads at once, one entry each. Order matters: derived
// entries are settled first, then a file supplied beside the manifest wins, and just then is a
// placeholder made by kind.
void makeEntry(const fs::path& src, const fs::path& out, const ContentManifest& manifest, const Entry& e) {
    if (e.derived()) {
        // movie cards are plain cards; the other owners draw their own pictures
        const Entry* owner = manifest.find(e.owner);
        if (owner && owner->kind == Kind::Movie) makePicture(out, e);
        return;
    }
    Bytes given;
    if (readFile(src / e.path, given)) {
        emit(out, e.path, given);
        return;
    }
    switch (e.kind) {
        case Kind::Picture: makePicture(out, e); break;
        case Kind::Sound: emit(out, e.path, tone(e.path, e.seconds)); break;
        case Kind::Music: emit(out, e.path, chord(e.path, e.seconds)); break;
        case Kind::Movie: makeMovie(out, e); break;
        case Kind::Sheet: makeSheet(out, e); break;
        case Kind::Particle: makeParticle(out, e); break;
        // There is no placeholder for a shader, so this counts as a failure and the run ends with
        // 1.
        case Kind::Shader: complain(e.path + ": no source next to the manifest"); break;
        case Kind::Font: {
            // The words are font paths tried in order, and the first that can be read is copied.
            // Relative ones are looked up from the working directory, not from the manifest's
            // folder.
            for (const std::string& candidate : e.words) {
                Bytes font;
                if (readFile(candidate, font)) {
                    emit(out, e.path, font);
                    return;
                }
            }
            // Merely a warning: g_failures is not raised, so a machine without these fonts can
            // still finish the run.
            std::fprintf(stderr, "pemo_content: warning: none of the fonts for %s exists; skipped\n", e.path.c_str());
            break;
        }
        case Kind::Video: makeVideo(out, e); break;
    }
}

// Removes what the previous run made and this one did not.
void removeStale(const fs::path& out) {
    Bytes list;
    // Without a list, as on a first run, nothing is deleted.
    if (readFile(out / ".files", list)) {
        std::istringstream in(list);
        for (std::string rel; std::getline(in, rel);) {
            // Any name containing ".." is left alone, which includes a harmless one such as
            // "a..b.png".
            if (rel.empty() || g_written.count(rel) || rel.find("..") != std::string::npos) continue;
            std::error_code ec;
            fs::remove(out / rel, ec);
        }
    }
    Bytes now;
    // Gathered before emit adds ".files" to g_written, so the list does not name itself. The set
    // is sorted, which makes the text independent of the order in which threads finished. The
    // workers must have ended, as g_written is read here without the lock.
    for (const std::string& rel : g_written) now += rel + "\n";
    emit(out, ".files", now);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pemo_content MANIFEST OUTDIR\n");
        return 2;
    }
    // Made absolute so that a bare file name still has a parent folder to search for supplied
    // files.
    const fs::path manifestPath = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const fs::path src = manifestPath.parent_path();

    Bytes text;
    if (!readFile(manifestPath, text)) {
        std::fprintf(stderr, "pemo_content: cannot read %s\n", manifestPath.string().c_str());
        return 1;
    }
    engine::setLogSink([](const std::string& line) { std::fprintf(stderr, "pemo_content: %s\n", line.c_str()); });
    // The encoders' own lines come through the log too: their warnings and errors only.
    engine::routeLibraryLogs();
    av_log_set_level(AV_LOG_WARNING);
    ContentManifest manifest;
    // Nothing has been written up to here, so a manifest that does not parse leaves OUTDIR as it
    // was.
    if (!manifest.parse(text, manifestPath.filename().string())) return 1;

    // Has to outlive the workers, which reach it through g_fonts.
    engine::FreeTypeRasterizer fonts;
    if (fonts.ok()) g_fonts = &fonts;
    else std::fprintf(stderr, "pemo_content: warning: no font found; cards carry no names\n");

    const auto& entries = manifest.entries();
    // Shared index of the next entry to make. Threads fetch work one entry at a time, so a slow
    // video holds up one thread while the others carry on.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned i = 0; i < n; ++i)
        workers.emplace_back([&] {
            // The increment is atomic and returns the old value, so no index is handed out twice.
            // Each thread stops at its first index past the end.
            for (size_t k; (k = next++) < entries.size();) makeEntry(src, out, manifest, entries[k]);
        });
    // All entries must be finished before the steps below, above all removeStale, which would
    // otherwise delete files not yet recorded.
    for (auto& t : workers) t.join();
    engine::flushLibraryLines();

    // Comes before removeStale so that manifest.txt is among the files of this run.
    emit(out, "manifest.txt", text);
    removeStale(out);
    engine::setLogSink(nullptr);
    // Whatever succeeded stays on disk, but the stamp keeps its old time, so a build that depends
    // on it will run this step again.
    if (g_failures) return 1;
    // Written directly, not through emit, which would leave the file and its time alone when the
    // text is the same.
    std::ofstream(out / ".stamp", std::ios::trunc) << entries.size() << " entries\n";
    std::printf("pemo_content: %zu entries, %d files written to %s\n", entries.size(), g_changed.load(),
                out.string().c_str());
    return 0;
}
