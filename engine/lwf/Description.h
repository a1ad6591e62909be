#pragma once
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace engine {
namespace lwf {

// The movie description kept in a ".lwf" file: plain text, one directive a line,
// words separated by blanks, '#' starts a comment that runs to the end of the line.
//
//   lwf 1                          format version (optional; only 1 is known)
//   size W H                       stage size in points (default 100 x 100)
//   picture PATH                   picture drawn for the whole movie
//   instance NAME                  starts (or goes back to) a movie instance
//   label NAME SECONDS [PICTURE]   a labelled segment of the current instance, its length
//                                  in seconds (> 0) and a picture shown while it plays
//
// Several instances may share a file. A line that does not parse (unknown directive, wrong
// number of words, bad number, label outside an instance, repeated label) is logged once per
// run and skipped; the rest of the file still counts.
class Description {
public:
    struct Label {
        std::string name;
        float seconds = 0;
        std::string picture;  // "" = none
    };
    struct Instance {
        std::string name;
        std::vector<Label> labels;
        const Label* findLabel(const std::string& label) const;
    };

    static constexpr float kDefaultWidth = 100;
    static constexpr float kDefaultHeight = 100;

    // `source` names the text in log lines (usually its path).
    static Description parse(const std::string& text, const std::string& source);
    // Reads and parses a content file; false (and an empty description) when it cannot be read.
    static bool load(const std::string& path, Description& out);

    const Instance* findInstance(const std::string& name) const;

    int version = 1;
    Size size = Size(kDefaultWidth, kDefaultHeight);
    std::string picture;  // "" = none
    std::vector<Instance> instances;
};

}  // namespace lwf
}  // namespace engine
