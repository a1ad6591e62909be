/*
 * Maps content paths to file system paths and reads whole files through them. The existence test
 * and the reader both go through fullPathForFilename(), so they agree on where a path points. The
 * single instance lives in the current EngineContext, so both folders set on it last until that
 * context is destroyed.
 */
#include "engine/base/FileUtils.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/base/EngineContext.h"

namespace engine {

FileUtils* FileUtils::getInstance() { return &EngineContext::current().state<FileUtils>(); }

void FileUtils::setContentRoot(const std::string& dir) { root_ = dir.empty() ? "." : dir; }

std::string FileUtils::fullPathForFilename(const std::string& path) const {
    if (path.empty() || path[0] == '/') return path;
    return root_ + "/" + path;
}

bool FileUtils::isFileExist(const std::string& path) const {
    struct stat st {};
    return !path.empty() && stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::getContents(const std::string& path, std::string& out) const {
    std::ifstream in(fullPathForFilename(path), std::ios::binary);
    if (!in) return false;
    // For an empty file the copy sets the stream's fail bit, but str() still gives "" and the
    // result is true.
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void FileUtils::setWritablePath(const std::string& dir) { writable_ = dir; }

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_.empty() ? std::string("/tmp/pemo") : writable_;
    // mkdir -p
    for (size_t i = 1; i <= dir.size(); ++i) {
        // Starting at 1 skips the leading '/'; "/tmp/pemo" makes "/tmp", then "/tmp/pemo". A
        // folder that already exists just makes its mkdir fail, and the result is ignored.
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace engine
