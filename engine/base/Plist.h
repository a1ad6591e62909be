#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace engine {

// One node of an XML property list.
struct PlistValue {
    enum class Type { None, Dict, Array, String, Integer, Real, Bool, Data };
    Type type = Type::None;
    std::map<std::string, PlistValue> dict;
    std::vector<PlistValue> array;
    std::string str;            // String (and Date, kept as text)
    double number = 0;          // Integer, Real
    bool boolean = false;       // Bool
    std::vector<uint8_t> data;  // Data, base64-decoded

    // Numbers as they are, numeric strings parsed, booleans 1/0, else 0. asInt clamps into
    // the int range (NaN gives 0).
    float asFloat() const;
    double asDouble() const;
    int asInt() const;
    bool asBool() const;
    // Strings as they are, numbers and booleans as text, else "".
    std::string asString() const;
    // Dict member, or nullptr (also when this is no dict).
    const PlistValue* find(const std::string& key) const;
};

bool loadPlist(const std::string& path, PlistValue& out);  // through FileUtils
bool parsePlist(const std::string& xml, PlistValue& out);

// "{1,2}" and "{{x,y},{w,h}}" as used in sprite sheets.
bool parseVec2Text(const std::string& text, Vec2& out);
bool parseRectText(const std::string& text, Rect& out);

// gzip or zlib stream (auto-detected).
bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
bool base64Decode(const std::string& text, std::vector<uint8_t>& out);

}  // namespace engine
