/*
 * Packs small pictures into shared pages in shelves: cells run left to right, a new shelf starts
 * below the tallest cell of the last one, and a new page opens when no shelf fits. Cells go only
 * to the last page in the list, even if an earlier one has room. Each packed picture holds a
 * reference to its page, and releaseEmptyPages() reads that count to find pages without pictures.
 */
#include "engine/texture/AtlasPages.h"

#include <cstring>

#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

// Copies the premultiplied picture into the page at (x, y) (its top-left pixel) with its edge
// repeated kBorder pixels around it.
void copyWithBorder(const Image& from, Image& page, int x, int y) {
    const int b = AtlasPages::kBorder;
    const int w = from.width, h = from.height;
    for (int row = -b; row < h + b; ++row) {
        // Rows outside the picture clamp to its first or last row, so the border's corners are
        // filled too. With a border of 1, a 16 x 16 picture placed at (1, 1) writes columns and
        // rows 0 to 17.
        const int sy = row < 0 ? 0 : row >= h ? h - 1 : row;
        const uint8_t* src = &from.rgba[size_t(sy) * size_t(w) * 4];
        uint8_t* dst = &page.rgba[(size_t(y + row) * size_t(page.width) + size_t(x)) * 4];
        for (int k = 1; k <= b; ++k) {
            std::memcpy(dst - 4 * k, src, 4);
            std::memcpy(dst + 4 * (w - 1 + k), src + 4 * (w - 1), 4);
        }
        std::memcpy(dst, src, size_t(w) * 4);
    }
}

}  // namespace

bool AtlasPages::pack(Texture2D* picture) {
    if (!picture || picture->isRenderTarget() || picture->atlasPage()) return false;
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    if (w <= 0 || h <= 0 || w > kMaxPackedSide || h > kMaxPackedSide) return false;
    const int cellW = w + 2 * kBorder, cellH = h + 2 * kBorder;
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    // A 256-pixel picture takes a 258-pixel cell: three end at 774, a fourth would end at 1032,
    // past 1024, so it opens a shelf at y = 258.
    if (page && page->x + cellW > kPageSide) {  // next shelf
        page->x = 0;
        page->y += page->shelfHeight;
        page->shelfHeight = 0;
    }
    // Tested after the shelf step, because that step moves y down.
    if (!page || page->y + cellH > kPageSide) {
        Texture2D* tex = Texture2D::createAtlasPage(kPageSide);
        if (!tex) return false;
        pages_.push_back(Page{tex, 0, 0, 0});
        page = &pages_.back();
    }
    Image& pixels = page->texture->mutableImage();
    copyWithBorder(picture->image(), pixels, page->x + kBorder, page->y + kBorder);
    page->texture->markDirty();
    const float side = float(kPageSide);
    picture->setAtlasPlace(page->texture, Rect(float(page->x + kBorder) / side, float(page->y + kBorder) / side,
                                               float(w) / side, float(h) / side));
    page->x += cellW;
    if (cellH > page->shelfHeight) page->shelfHeight = cellH;
    return true;
}

void AtlasPages::releaseEmptyPages() {
    for (size_t i = 0; i < pages_.size();) {
        // A count of 1 is the atlas's own reference. Erasing shifts the next page to index i, so i
        // advances only when a page stays.
        if (pages_[i].texture->getReferenceCount() == 1) {
            pages_[i].texture->release();
            pages_.erase(pages_.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void AtlasPages::clear() {
    for (Page& p : pages_) p.texture->release();
    pages_.clear();
}

size_t AtlasPages::bytes() const {
    size_t n = 0;
    for (const Page& p : pages_) n += p.texture->image().rgba.size();
    return n;
}

}  // namespace engine
