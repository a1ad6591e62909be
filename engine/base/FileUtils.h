#pragma once
#include <string>
#include <vector>

namespace engine {

// Resolves the game's relative content paths ("img/...", "snd/...") against the content folder.
class FileUtils {
public:
    static FileUtils* getInstance();
    void setContentRoot(const std::string& dir);
    const std::string& getContentRoot() const { return root_; }
    // Absolute or "./" paths are used as they are; others are looked up under the root.
    std::string fullPathForFilename(const std::string& path) const;
    bool isFileExist(const std::string& path) const;
    bool getContents(const std::string& path, std::string& out) const;
    // Where the game may write (photos); created on demand.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

private:
    std::string root_ = ".";
    std::string writable_;
};

}  // namespace engine
