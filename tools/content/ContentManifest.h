#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace content {

using engine::Rect;
using engine::Size;

// The list of content files of the placeholder pack (content/manifest.txt, copied into the
// pack as "manifest.txt"; its header documents the format). Patterns are expanded: every
// entry names one file. Movies, sheets and file-textured particles also bring the pictures
// the pack makes for them (marked `derived`), so their sizes are known too.
class ContentManifest {
public:
    enum class Kind { Picture, Sound, Music, Movie, Sheet, Particle, Shader, Font, Video };

    struct Label {
        std::string name;
        float seconds = 0;
    };
    struct Instance {
        std::string name;
        std::vector<Label> labels;
    };
    struct Frame {
        std::string name;
        Rect rect;  // in the sheet's picture, pixels, origin top-left
    };
    struct Entry {
        Kind kind = Kind::Picture;
        std::string path;
        Size size;                        // pictures, movies, videos, sheet pictures; else 0 x 0
        std::vector<std::string> words;   // the words after PATH (and W H) as written
        std::vector<Instance> instances;  // movies
        std::vector<Frame> frames;        // sheets (size = their picture's size)
        float seconds = 0;                // sounds and music
        std::string owner;                // derived pictures: the entry that makes them
        std::string text;                 // derived pictures: what their card shows
        int line = 0;
        bool derived() const { return !owner.empty(); }
    };

    // Parses the manifest text; a line that does not parse is reported in errors() (and logged)
    // and skipped, the rest still counts. `source` names the text in messages.
    bool parse(const std::string& text, const std::string& source = "manifest");
    // Reads a content file (through FileUtils); false when it cannot be read.
    bool load(const std::string& path);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const Entry* find(const std::string& path) const;
    bool contains(const std::string& path) const { return find(path) != nullptr; }
    // Size of a picture (also a derived one); false when the manifest has no picture there.
    bool pictureSize(const std::string& path, Size& out) const;
    // Whether some entry matches a printf pattern from code: %d, %i, %u, %0Nd... match digits,
    // %s any text, %% a '%'. A pattern with no file extension matches as a prefix.
    bool containsPattern(const std::string& printfPattern) const;

    // Expands "a_%02d_%s.png{1..2}{x,y}" into its paths, in order (last group fastest).
    // False with a message when the groups do not fit the conversions.
    static bool expand(const std::string& pattern, std::vector<std::string>& out, std::string* error = nullptr);

    // The sizes of the manifest's pictures as a lookup that keeps it alive (a texture cache's
    // size hint for missing pictures); an empty function for nullptr.
    using SizeLookup = std::function<bool(const std::string& path, Size& out)>;
    static SizeLookup sizeLookup(std::shared_ptr<const ContentManifest> manifest);

private:
    bool parseLine(const std::vector<std::string>& words, int line, std::string& error);
    void add(Entry e, int line, std::string& error);
    void fail(const std::string& source, int line, const std::string& message);

    std::vector<Entry> entries_;
    std::map<std::string, size_t> byPath_;
    std::vector<std::string> errors_;
};

}  // namespace content
