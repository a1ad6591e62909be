// The content manifest, and a missing picture sized from it.
#include "FuzzSupport.h"
#include "tools/content/ContentManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();  // quiet log
    content::ContentManifest m;
    m.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    for (const auto& e : m.entries()) {
        engine::Size s;
        if (m.pictureSize(e.path, s) && (s.width > 4096 || s.height > 4096 || s.width <= 0 || s.height <= 0))
            abort();
    }
    return 0;
}
