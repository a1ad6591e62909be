#pragma once
// Shared by the fuzz harnesses: a scratch folder of the process's own and a quiet log.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/log.h"

namespace fuzz {

inline const std::string& scratch() {
    // the path outlives every static object: the exit handler below still reads it
    static char path[] = "/tmp/pemo-fuzz-XXXXXX";
    static const std::string* dir = [] {
        if (!mkdtemp(path)) abort();
        engine::setLogSink([](const std::string&) {});
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        return new std::string(path);
    }();
    return *dir;
}

// Writes the input to scratch()/name and returns the path.
inline std::string writeInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = scratch() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);
    return path;
}

}  // namespace fuzz
