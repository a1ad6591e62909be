/*
 * Reads XML property lists into a tree of PlistValue nodes, and holds the text and binary decoders
 * that go with them. loadPlist() fetches the file and hands it to parsePlist(), which finds the
 * root value; parseElement() then builds the tree by recursion. One bad element anywhere makes the
 * whole parse fail, and the output may then hold a partial tree. The as...() accessors work the
 * other way: they convert between types and fall back to a default instead of failing.
 */
#include "engine/base/Plist.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/NumberRange.h"

namespace engine {

namespace {

// The whole text must be one number, apart from white space around it: " 12 " gives 12, while
// "12px", "" and null fail. On "12px" `out` has already been set to 12, so callers must test the
// result before using it.
bool parseNumber(const char* s, double& out) {
    if (!s) return false;
    char* end = nullptr;
    out = std::strtod(s, &end);
    if (end == s) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return *end == '\0';
}

std::string textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? std::string(t) : std::string();
}

bool parseElement(const tinyxml2::XMLElement* e, PlistValue& out) {
    const char* name = e->Name();
    out = PlistValue();
    if (!std::strcmp(name, "dict")) {
        out.type = PlistValue::Type::Dict;
        // Children come in pairs, a key and then its value. Setting k to v at the end of the body
        // lets the loop step on from the value to the next key; a key with no value after it fails
        // the parse.
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) return false;
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) return false;
            PlistValue child;
            if (!parseElement(v, child)) return false;
            // A repeated key replaces the earlier value, so the last one wins.
            out.dict[textOf(k)] = std::move(child);
            k = v;
        }
        return true;
    }
    if (!std::strcmp(name, "array")) {
        out.type = PlistValue::Type::Array;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            // The child is parsed in place. The reference stays valid because the recursion
            // appends only to the child's own array, not to this one.
            out.array.emplace_back();
            if (!parseElement(c, out.array.back())) return false;
        }
        return true;
    }
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date")) {
        out.type = PlistValue::Type::String;
        out.str = textOf(e);
        return true;
    }
    if (!std::strcmp(name, "integer") || !std::strcmp(name, "real")) {
        out.type = name[0] == 'i' ? PlistValue::Type::Integer : PlistValue::Type::Real;
        // An empty element has null text, which parseNumber() refuses, so an empty integer or real
        // fails the parse; an empty string element is accepted as "".
        return parseNumber(e->GetText(), out.number);
    }
    if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
        out.type = PlistValue::Type::Bool;
        out.boolean = name[0] == 't';
        return true;
    }
    if (!std::strcmp(name, "data")) {
        out.type = PlistValue::Type::Data;
        return base64Decode(textOf(e), out.data);
    }
    return false;
}

}  // namespace

double PlistValue::asDouble() const {
    switch (type) {
        case Type::Integer:
        case Type::Real: return number;
        case Type::Bool: return boolean ? 1.0 : 0.0;
        case Type::String: {
            double d = 0;
            // The result of the parse decides, not d, which can hold the leading digits of a text
            // that was refused.
            return parseNumber(str.c_str(), d) ? d : 0.0;
        }
        default: return 0.0;
    }
}

float PlistValue::asFloat() const {
    const double d = asDouble();
    // A finite double beyond float's range has no defined conversion, so 1e39 becomes infinity by
    // hand. NaN and real infinities skip this branch and convert as they are.
    if (std::fabs(d) > double(FLT_MAX) && std::isfinite(d)) return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(d);
}

int PlistValue::asInt() const {
    const double d = asDouble();
    // clampToInt() would turn NaN into INT_MIN, so NaN is caught first and gives 0.
    return std::isnan(d) ? 0 : clampToInt(d, INT_MIN, INT_MAX);
}

bool PlistValue::asBool() const {
    if (type == Type::Bool) return boolean;
    // Only these two spellings count as words; other text is true when it parses to a nonzero
    // number. "1" is true, "0", "no" and "TRUE" are false.
    if (type == Type::String) return str == "true" || str == "YES" || asDouble() != 0.0;
    return asDouble() != 0.0;
}

std::string PlistValue::asString() const {
    switch (type) {
        case Type::String: return str;
        // As a double, LLONG_MAX rounds up to 2^63, one past the range. The clamp compares with >=
        // before converting, so that value never reaches the cast.
        case Type::Integer: return std::to_string(clampToInt<long long>(number, LLONG_MIN, LLONG_MAX));
        case Type::Real: {
            char buf[64];
            // 17 significant digits are enough to read back the same double, at the price of texts
            // such as "0.10000000000000001" for 0.1.
            std::snprintf(buf, sizeof(buf), "%.17g", number);
            return buf;
        }
        case Type::Bool: return boolean ? "true" : "false";
        default: return std::string();
    }
}

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

bool parsePlist(const std::string& xml, PlistValue& out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    // The plist wrapper is optional: a document whose root is itself a value, such as a dict, is
    // parsed directly. An empty wrapper fails.
    if (!std::strcmp(root->Name(), "plist")) {
        root = root->FirstChildElement();
        if (!root) return false;
    }
    return parseElement(root, out);
}

bool loadPlist(const std::string& path, PlistValue& out) {
    std::string xml;
    return FileUtils::getInstance()->getContents(path, xml) && parsePlist(xml, out);
}

namespace {

// Numbers of a "{...}" text, in order, with the braces balanced and nothing else in it.
bool braceNumbers(const std::string& text, std::vector<float>& nums) {
    // Only the depth is tracked, not which group a number came from: "{{1,2},{3,4}}" yields 1, 2,
    // 3, 4 and the callers check the count. A number outside braces fails, as in "1,2".
    int depth = 0;
    const char* p = text.c_str();
    while (*p) {
        const char c = *p;
        if (c == '{') { ++depth; ++p; }
        else if (c == '}') { if (--depth < 0) return false; ++p; }
        else if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') ++p;
        else {
            char* end = nullptr;
            const float f = std::strtof(p, &end);
            if (end == p || depth == 0) return false;
            nums.push_back(f);
            p = end;
        }
    }
    return depth == 0;
}

}  // namespace

bool parseVec2Text(const std::string& text, Vec2& out) {
    std::vector<float> n;
    if (!braceNumbers(text, n) || n.size() != 2) return false;
    out = Vec2(n[0], n[1]);
    return true;
}

bool parseRectText(const std::string& text, Rect& out) {
    std::vector<float> n;
    if (!braceNumbers(text, n) || n.size() != 4) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

// Takes both the standard and the URL-safe alphabet and skips white space. Each character adds 6
// bits to acc, and a byte leaves from the top once 8 are pending: "TW" is 19 and 22, so acc is
// 1238 with 12 bits, and 1238 >> 4 gives 77, 'M'. The 4 bits left wait for the next character and
// are dropped at the end of the text. Older bits shifted out of acc have already been written.
bool base64Decode(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (unsigned char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+' || c == '-') v = 62;
        else if (c == '/' || c == '_') v = 63;
        else if (c == '=') { ++pad; continue; }
        else if (std::isspace(c)) continue;
        else return false;
        if (pad) return false;  // data after padding
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.clear();
    if (in.empty()) return false;
    z_stream zs;
    // Zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&zs, 0, sizeof(zs));
    // 15 is the largest window, and adding 32 turns on detection of a gzip or zlib header.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - zs.avail_out));
        // With the input used up and room left in the chunk, no more output can come, so the
        // stream ended early. A full chunk may leave output pending inside zlib and needs another
        // pass.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) { rc = Z_BUF_ERROR; break; }  // truncated
    }
    inflateEnd(&zs);
    // Output of a broken stream is dropped, so callers get all of the data or none.
    if (rc != Z_STREAM_END) out.clear();
    return rc == Z_STREAM_END;
}

}  // namespace engine
