#pragma once
#include <fstream>
#include <sstream>
#include <string>

// Whole files read and written as bytes in tests.
namespace textfile {

// The file's bytes; "" when it cannot be read.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes `text` as the whole file.
inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace textfile
