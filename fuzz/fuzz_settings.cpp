// The settings file: loaded, changed, flushed and loaded again gives the same values.
#include "FuzzSupport.h"
#include "engine/storage/UserDefault.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = fuzz::scratch() + "/settings";
    std::error_code ec;
    // Each input starts from an empty folder, so nothing left beside the settings file by the
    // input before can be read.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/settings";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);

    using engine::UserDefault;
    // The old instance goes before the path changes, so getInstance() builds one from this file.
    UserDefault::destroyInstance();
    UserDefault::setFilePath(path);
    UserDefault* ud = UserDefault::getInstance();
    // a key made from the input, of any bytes
    const std::string key(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    // c_str() ends the key at its first zero byte, so the key may be empty. Inputs under 7 bytes
    // store a negative number: size 0 gives -7.
    ud->setIntegerForKey(key.c_str(), int(size) - 7);
    ud->setBoolForKey("fuzz", size % 2 == 0);
    const auto before = ud->entries();
    ud->flush();
    UserDefault::destroyInstance();
    if (UserDefault::getInstance()->entries() != before) abort();
    UserDefault::destroyInstance();
    UserDefault::setFilePath("");
    return 0;
}
