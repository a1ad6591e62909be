/*
 * Finds the manifest that applies to the running pack, parses it through ContentManifest and hands
 * out its size lookup, keeping the last parsed manifest in static variables.
 */
#include "tools/content/PackSizes.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "tools/content/ContentManifest.h"

namespace content {

using namespace engine;

TextureCache::SizeHint packPictureSizes(const std::string& fallback) {
    static std::string key;
    static std::shared_ptr<const ContentManifest> cached;
    std::string file = FileUtils::getInstance()->fullPathForFilename("manifest.txt");
    struct stat st {};
    bool own = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!own) {
        file = fallback;
        if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    }
    // Any change of path, time or size makes a new key and so a new parse.
    const std::string k = file + "|" + std::to_string(long(st.st_mtime)) + "|" + std::to_string(long(st.st_size));
    if (k != key || !cached) {
        auto m = std::make_shared<ContentManifest>();
        // Cleared before reading, so a failed read leaves no stale manifest behind and the next
        // call tries again. Lookups already handed out keep theirs alive.
        cached.reset();
        key.clear();
        std::string text;
        if (own) {
            if (!FileUtils::getInstance()->getContents("manifest.txt", text)) text.clear();
        } else {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        if (text.empty()) return nullptr;
        m->parse(text, own ? "manifest.txt" : file);
        cached = std::move(m);
        key = k;
    }
    return ContentManifest::sizeLookup(cached);
}

}  // namespace content
