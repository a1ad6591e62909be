/*
 * Turns manifest text into a flat list of content files and answers questions about their paths
 * and picture sizes. parse strips '#' comments and splits words; parseLine expands the path
 * pattern, checks the words for the line's kind and builds a prototype entry. A copy per path goes
 * to add, followed by the pictures derived from it. add keeps entries_ and byPath_ in step: the
 * map holds indices into the vector, and lookups by exact path go through it. Errors travel up as
 * strings and end in errors_, so a bad line does not stop the rest.
 */
#include "tools/content/ContentManifest.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"

namespace content {

using namespace engine;

namespace {

// Bounds both the values of one numeric group and the paths of a whole pattern, so a typo such as
// {1..999999999} fails instead of filling memory.
constexpr size_t kMaxExpansion = 100000;
constexpr float kParticleTextureSize = 64;
constexpr int kSheetPadding = 2;
// Largest picture side the pack makes (and a texture holds everywhere).
constexpr float kMaxSide = 4096;

struct Conversion {
    std::string conversion;  // "%02d", "%s"
    bool text = false;
};

// The whole string must be a number: "12px" fails because strtof stops at 'p'. "inf", "nan" and
// values too large for a float are refused by the isfinite test. out may be overwritten even when
// the result is false.
bool toNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool toInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so it is reset
    // first. Base 10 makes "010" ten, not eight.
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Keeps empty parts: "a,,b" gives "a", "", "b", and an empty string gives one empty part. expand
// relies on that to refuse empty values.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

// Path without its extension ("lwf/a/a.lwf" -> "lwf/a/a").
std::string stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" comes back unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasExtension(const std::string& path) { return baseName(path).find('.') != std::string::npos; }

bool kindFromWord(const std::string& w, ContentManifest::Kind& k) {
    using K = ContentManifest::Kind;
    static const std::pair<const char*, K> kinds[] = {
        {"picture", K::Picture}, {"sound", K::Sound},       {"music", K::Music},
        {"movie", K::Movie},     {"sheet", K::Sheet},       {"particle", K::Particle},
        {"shader", K::Shader},   {"font", K::Font},         {"video", K::Video},
    };
    for (const auto& p : kinds) {
        if (w == p.first) {
            k = p.second;
            return true;
        }
    }
    return false;
}

bool readSize(const std::vector<std::string>& w, size_t at, Size& out, std::string& error) {
    float width = 0, height = 0;
    if (at + 1 >= w.size() || !toNumber(w[at], width) || !toNumber(w[at + 1], height) || width <= 0 ||
        height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "expected a size W H (two numbers > 0, at most " + std::to_string(int(kMaxSide)) + ")";
        return false;
    }
    out = Size(width, height);
    return true;
}

// Lays the frames out in rows; returns the picture size.
Size packFrames(std::vector<ContentManifest::Frame>& frames) {
    // The root of the padded area is the side of a square sheet; the factor 1.25 allows for space
    // that rows waste, and the widest frame plus both margins is the least row width. Four 64x64
    // frames: area 4 * 66 * 66 = 17424, root 132, row width 165.
    float area = 0, widest = 0;
    for (const auto& f : frames) {
        area += (f.rect.size.width + kSheetPadding) * (f.rect.size.height + kSheetPadding);
        widest = std::max(widest, f.rect.size.width);
    }
    const float rowWidth = std::max(widest + 2 * kSheetPadding, std::ceil(std::sqrt(area) * 1.25f));
    float x = kSheetPadding, y = kSheetPadding, rowHeight = 0, usedWidth = 0;
    for (auto& f : frames) {
        // The first frame of a row is exempt, so a break cannot leave an empty row. With the four
        // frames x runs 2, 68, 134; the third would end at 134 + 64 + 2 = 200 > 165 and moves to
        // (2, 68).
        if (x > kSheetPadding && x + f.rect.size.width + kSheetPadding > rowWidth) {
            x = kSheetPadding;
            y += rowHeight + kSheetPadding;
            rowHeight = 0;
        }
        f.rect.origin = Vec2(x, y);
        x += f.rect.size.width + kSheetPadding;
        usedWidth = std::max(usedWidth, x);
        rowHeight = std::max(rowHeight, f.rect.size.height);
    }
    // x was already moved past the padding, so usedWidth includes the right margin. The four
    // frames give 134 x 134.
    return Size(usedWidth, y + rowHeight + kSheetPadding);
}

}  // namespace

// Works in three steps: cut the path into literals and conversions, read one value group per
// conversion, then join the combinations. out is appended to, and only after all checks have
// passed, so a failure leaves it as it was.
bool ContentManifest::expand(const std::string& pattern, std::vector<std::string>& out, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    const size_t brace = pattern.find('{');
    const std::string base = pattern.substr(0, brace);
    if (base.empty()) return fail("empty path");

    // the conversions of the path, and the literal text around them
    std::vector<std::string> literals(1);
    std::vector<Conversion> conversions;
    for (size_t i = 0; i < base.size(); ++i) {
        if (base[i] != '%') {
            literals.back() += base[i];
            continue;
        }
        if (i + 1 < base.size() && base[i + 1] == '%') {
            literals.back() += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < base.size() && std::isdigit(static_cast<unsigned char>(base[j]))) ++j;
        if (j >= base.size() || (base[j] != 'd' && base[j] != 'i' && base[j] != 'u' && base[j] != 's'))
            return fail("unsupported conversion in \"" + base + "\"");
        conversions.push_back({base.substr(i, j - i + 1), base[j] == 's'});
        // Starts the text after this conversion, so literals stays one longer than conversions:
        // "a_%02d_%s.png" gives "a_", "_", ".png".
        literals.emplace_back();
        i = j;
    }

    // the value groups
    std::vector<std::vector<std::string>> groups;
    for (size_t p = brace; p != std::string::npos && p < pattern.size();) {
        if (pattern[p] != '{') return fail("text after the value groups");
        size_t close = pattern.find('}', p);
        if (close == std::string::npos) return fail("unclosed value group");
        const std::string body = pattern.substr(p + 1, close - p - 1);
        // Must come before conversions is indexed by the number of groups read so far.
        if (groups.size() >= conversions.size()) return fail("more value groups than conversions");
        const Conversion& conv = conversions[groups.size()];
        std::vector<std::string> values;
        for (const std::string& item : split(body, ',')) {
            if (item.empty()) return fail("empty value in {" + body + "}");
            if (conv.text) {
                values.push_back(item);
                continue;
            }
            long a = 0, b = 0;
            size_t dots = item.find("..");
            // A single number is a range of one, b = a. "3..5" is cut at the dots, and a negative
            // start such as "-2..1" works too.
            bool ok = dots == std::string::npos ? toInt(item, a) && (b = a, true)
                                                : toInt(item.substr(0, dots), a) && toInt(item.substr(dots + 2), b);
            // b - a is taken unsigned: it cannot overflow once a <= b
            if (!ok || a > b || (unsigned long)b - (unsigned long)a >= kMaxExpansion ||
                values.size() + ((unsigned long)b - (unsigned long)a) >= kMaxExpansion)
                return fail("bad range \"" + item + "\"");
            // Counts unsigned steps rather than v, so a range that ends at the largest long still
            // stops.
            for (unsigned long n = 0, count = (unsigned long)b - (unsigned long)a; n <= count; ++n) {
                const long v = long((unsigned long)a + n);
                char buf[64];
                // The value is a long, so the last letter of the conversion is replaced by "ld":
                // "%02d" becomes "%02ld" and 7 gives "07".
                std::snprintf(buf, sizeof buf, (conv.conversion.substr(0, conv.conversion.size() - 1) + "ld").c_str(), v);
                values.push_back(buf);
            }
        }
        groups.push_back(std::move(values));
        p = close + 1;
    }
    if (groups.size() != conversions.size()) return fail("fewer value groups than conversions in \"" + base + "\"");

    size_t total = 1;
    for (const auto& g : groups) {
        // No group is empty, since split gives at least one item and empty ones are refused, so
        // total stays at least 1. Testing after every factor keeps the product small before the
        // next.
        total *= g.size();
        if (total > kMaxExpansion) return fail("pattern names too many files");
    }
    std::vector<size_t> index(groups.size(), 0);
    for (size_t n = 0; n < total; ++n) {
        std::string path = literals[0];
        for (size_t g = 0; g < groups.size(); ++g) path += groups[g][index[g]] + literals[g + 1];
        out.push_back(path);
        // Advances index like an odometer from the last group: a group with values left stops the
        // carry, an exhausted one returns to 0 and passes it left. {1..2}{x,y} gives 1x, 1y, 2x,
        // 2y.
        for (size_t g = groups.size(); g-- > 0;) {
            if (++index[g] < groups[g].size()) break;
            index[g] = 0;
        }
    }
    return true;
}

void ContentManifest::fail(const std::string& source, int line, const std::string& message) {
    std::string m = source + ":" + std::to_string(line) + ": " + message;
    // Passed as an argument, not as the format, since the message quotes manifest text that may
    // contain '%'.
    log("%s", m.c_str());
    errors_.push_back(std::move(m));
}

// The first entry for a path wins; a repeat is dropped and reported through error, which keeps the
// first message of the line. The caller is not stopped, so the other paths of the line are still
// added.
void ContentManifest::add(Entry e, int line, std::string& error) {
    e.line = line;
    if (byPath_.count(e.path)) {
        if (error.empty()) error = "\"" + e.path + "\" is listed twice";
        return;
    }
    // The index is taken before the push, when size() is the slot the entry will get, and before
    // e.path is moved away.
    byPath_[e.path] = entries_.size();
    entries_.push_back(std::move(e));
}

// Needs at least one word, which parse ensures, and an empty error, since the final result is read
// from it. The words are checked before the first add, so a syntax error adds nothing, while a
// duplicate path leaves the line's other entries in place.
bool ContentManifest::parseLine(const std::vector<std::string>& w, int line, std::string& error) {
    Kind kind;
    if (!kindFromWord(w[0], kind)) {
        error = "unknown kind \"" + w[0] + "\"";
        return false;
    }
    if (w.size() < 2) {
        error = "missing path";
        return false;
    }
    std::vector<std::string> paths;
    if (!expand(w[1], paths, &error)) return false;

    Entry proto;
    proto.kind = kind;
    // Index of the first word kept in Entry::words: after the path, or after W H for the kinds
    // that require a size.
    size_t rest = 2;
    switch (kind) {
        case Kind::Picture:
        case Kind::Video:
            if (!readSize(w, 2, proto.size, error)) return false;
            rest = 4;
            if (w.size() > rest) {
                error = "unexpected words after the size";
                return false;
            }
            break;
        case Kind::Sound:
        case Kind::Music:
            proto.seconds = kind == Kind::Sound ? 0.3f : 4.0f;
            if (w.size() > 3) {
                error = "expected at most a length in seconds";
                return false;
            }
            if (w.size() == 3 && (!toNumber(w[2], proto.seconds) || proto.seconds <= 0 || proto.seconds > 600)) {
                error = "bad length \"" + w[2] + "\"";
                return false;
            }
            break;
        case Kind::Movie: {
            if (!readSize(w, 2, proto.size, error)) return false;
            rest = 4;
            // i moves by two or four words per instance, as the labels part is optional: "instance
            // btn labels on:0.5,off:1" gives btn two labels.
            for (size_t i = 4; i < w.size();) {
                if (w[i] != "instance" || i + 1 >= w.size()) {
                    error = "expected \"instance NAME\"";
                    return false;
                }
                Instance inst;
                inst.name = w[i + 1];
                i += 2;
                if (i < w.size() && w[i] == "labels") {
                    if (i + 1 >= w.size()) {
                        error = "\"labels\" without labels";
                        return false;
                    }
                    for (const std::string& item : split(w[i + 1], ',')) {
                        Label l;
                        size_t colon = item.find(':');
                        l.name = item.substr(0, colon);
                        // The missing colon is tested first: colon + 1 would otherwise wrap to 0
                        // and read the whole item as the number.
                        if (colon == std::string::npos || l.name.empty() ||
                            !toNumber(item.substr(colon + 1), l.seconds) || l.seconds <= 0) {
                            error = "bad label \"" + item + "\" (want NAME:SECONDS)";
                            return false;
                        }
                        inst.labels.push_back(l);
                    }
                    i += 2;
                }
                proto.instances.push_back(std::move(inst));
            }
            break;
        }
        case Kind::Sheet:
            if (w.size() < 6) {
                error = "expected \"frames NAME W H\"";
                return false;
            }
            for (size_t i = 2; i < w.size(); i += 4) {
                Size s;
                std::vector<std::string> names;
                if (w[i] != "frames" || i + 3 >= w.size() || !readSize(w, i + 2, s, error)) {
                    // readSize leaves its own message; the general one is for a wrong keyword or a
                    // group cut short.
                    if (error.empty() || w[i] != "frames") error = "expected \"frames NAME W H\"";
                    return false;
                }
                if (!expand(w[i + 1], names, &error)) return false;
                for (const auto& n : names) proto.frames.push_back({n, Rect(0, 0, s.width, s.height)});
            }
            proto.size = packFrames(proto.frames);
            if (proto.size.width > kMaxSide || proto.size.height > kMaxSide) {
                error = "the frames do not fit a picture of " + std::to_string(int(kMaxSide)) + " a side";
                return false;
            }
            break;
        case Kind::Particle: {
            static const char* styles[] = {"stars", "sparkles", "coins", "burst", "smoke"};
            if (w.size() < 3 || w.size() > 4 ||
                std::none_of(std::begin(styles), std::end(styles), [&](const char* s) { return w[2] == s; })) {
                error = "expected a style: stars, sparkles, coins, burst or smoke";
                return false;
            }
            if (w.size() == 4 && w[3] != "file" && w[3] != "embedded") {
                error = "expected \"file\" or \"embedded\"";
                return false;
            }
            break;
        }
        case Kind::Shader:
            if (w.size() > 2) {
                error = "unexpected words after the path";
                return false;
            }
            break;
        case Kind::Font:
            if (w.size() < 3) {
                error = "expected the font files to copy";
                return false;
            }
            break;
    }
    // For a particle, words[0] is now the style and words[1], if given, "file" or "embedded"; the
    // derived picture below depends on that order.
    proto.words.assign(w.begin() + std::min(rest, w.size()), w.end());

    for (const std::string& path : paths) {
        Entry e = proto;
        e.path = path;
        const std::string name = stem(baseName(path));
        // Derived pictures are built before add takes e, whose size, instances and words they
        // need, and added after it, so the owner comes first in entries_.
        std::vector<Entry> derived;
        auto derive = [&](const std::string& p, const Size& s, const std::string& text) {
            Entry d;
            d.kind = Kind::Picture;
            d.path = p;
            d.size = s;
            d.owner = path;
            d.text = text;
            derived.push_back(std::move(d));
        };
        if (kind == Kind::Movie) {
            derive(stem(path) + ".png", e.size, name);
            for (const auto& inst : e.instances)
                for (const auto& l : inst.labels) {
                    const std::string p = stem(path) + "_" + l.name + ".png";
                    // Instances may share a label name and then share one picture, which add would
                    // otherwise report as listed twice. "lwf/a/a.lwf" with the label "on" in two
                    // instances gives "lwf/a/a.png" and one "lwf/a/a_on.png".
                    bool seen = std::any_of(derived.begin(), derived.end(), [&](const Entry& d) { return d.path == p; });
                    if (!seen) derive(p, e.size, name + "\n" + l.name);
                }
        } else if (kind == Kind::Sheet) {
            derive(stem(path) + ".png", e.size, name);
        } else if (kind == Kind::Particle && (e.words.size() < 2 || e.words[1] == "file")) {
            derive(stem(path) + ".png", Size(kParticleTextureSize, kParticleTextureSize), "");
        }
        add(std::move(e), line, error);
        for (auto& d : derived) add(std::move(d), line, error);
    }
    return error.empty();
}

// Adds to what earlier calls have read; nothing is cleared.
bool ContentManifest::parse(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    int lineNo = 0;
    bool ok = true;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // A '#' cuts the line wherever it stands, even inside a word.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        std::string error;
        if (!parseLine(words, lineNo, error)) {
            fail(source, lineNo, error);
            ok = false;
        }
    }
    return ok;
}

bool ContentManifest::load(const std::string& path) {
    std::string text;
    if (!FileUtils::getInstance()->getContents(path, text)) return false;
    // Bad lines do not change the result: true means the file was read, and errors() tells the
    // rest.
    parse(text, path);
    return true;
}

// The pointer goes into entries_, so a later parse or load that adds entries may invalidate it.
const ContentManifest::Entry* ContentManifest::find(const std::string& path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : &entries_[it->second];
}

bool ContentManifest::pictureSize(const std::string& path, Size& out) const {
    const Entry* e = find(path);
    // Movies and videos have a size too, but are not pictures and give false.
    if (!e || e->kind != Kind::Picture) return false;
    out = e->size;
    return true;
}

// Translates the pattern into a regex and tests it against whole paths, entry by entry.
// "a_%02d.png" becomes a_-?[0-9]{2,}\.png, which takes a_01.png but not a_1.png.
bool ContentManifest::containsPattern(const std::string& printfPattern) const {
    std::string re;
    for (size_t i = 0; i < printfPattern.size(); ++i) {
        char c = printfPattern[i];
        if (c == '%') {
            size_t j = i + 1;
            const bool zeroPad = j < printfPattern.size() && printfPattern[j] == '0';
            int width = 0;
            while (j < printfPattern.size() && std::isdigit(static_cast<unsigned char>(printfPattern[j])))
                width = width * 10 + (printfPattern[j++] - '0');
            while (j < printfPattern.size() && printfPattern[j] == 'l') ++j;
            if (j < printfPattern.size()) {
                const char conv = printfPattern[j];
                if (conv == '%' && j == i + 1) {
                    re += "%";
                    i = j;
                    continue;
                }
                if (conv == 'd' || conv == 'i' || conv == 'u') {
                    // "%03d" gives at least three digits, "%3d" pads with blanks
                    if (zeroPad && width > 1) re += "-?[0-9]{" + std::to_string(width) + ",}";
                    else re += " *-?[0-9]+";
                    i = j;
                    continue;
                }
                if (conv == 's') {
                    re += ".*";
                    i = j;
                    continue;
                }
            }
        }
        // Also reached by a '%' that starts none of the conversions above; it then stands for
        // itself.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    // regex_match needs the whole path to fit, so a prefix has to be left open at its end.
    if (!hasExtension(printfPattern)) re += ".*";
    const std::regex rx(re);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return std::regex_match(e.path, rx); });
}

ContentManifest::SizeLookup ContentManifest::sizeLookup(std::shared_ptr<const ContentManifest> manifest) {
    if (!manifest) return nullptr;
    // The captured shared_ptr lets a lookup outlive the caller's own pointer, for example when
    // packPictureSizes replaces its cached manifest.
    return [manifest](const std::string& path, Size& out) { return manifest->pictureSize(path, out); };
}

}  // namespace content
