#pragma once
#include <cstddef>
#include <vector>

namespace engine {

class Texture2D;

// Shared pages for small pictures, so that sprites of different pictures draw in one batch.
// A packed picture keeps its own pixels (and its own texture for draws that need one); the
// renderer draws its quads from the page. Each picture sits in a cell with its edge pixels
// repeated one pixel around it, so two pictures are 2 pixels apart and linear filtering at a
// picture's edge reads what clamping to its own edge would.
class AtlasPages {
public:
    static constexpr int kPageSide = 1024;
    // A picture larger than this a side keeps its own texture only.
    static constexpr int kMaxPackedSide = 256;
    static constexpr int kBorder = 1;

    AtlasPages() = default;
    AtlasPages(const AtlasPages&) = delete;
    AtlasPages& operator=(const AtlasPages&) = delete;
    ~AtlasPages() { clear(); }

    // Copies the picture onto the open page (a new one when it is full) and tells the picture
    // its place; false, leaving it alone, when it is too large or not a plain picture.
    bool pack(Texture2D* picture);
    // Lets go of the pages no picture is on any more.
    void releaseEmptyPages();
    // Lets go of every page (a picture still shown keeps its own).
    void clear();
    size_t bytes() const;
    size_t pageCount() const { return pages_.size(); }

private:
    struct Page {
        Texture2D* texture = nullptr;  // one reference; each picture on it holds another
        int x = 0, y = 0, shelfHeight = 0;  // where the next cell goes
    };
    std::vector<Page> pages_;
};

}  // namespace engine
