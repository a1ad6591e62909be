#include "engine/image/Image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/AtomicFile.h"
#include "engine/image/jpeg_decode.h"

namespace engine {

namespace {

// A picture file larger than this is not read (an 8192 x 8192 PNG is far smaller).
constexpr size_t kMaxFileBytes = size_t(256) << 20;

bool isPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }
bool isJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

// What libpng may allocate for one picture besides its pixels (which are ours): its own
// state and rows take well under 1 MB; the rest is text and other chunks it inflates.
constexpr size_t kPngWorkBudget = size_t(16) << 20;

// libpng's allocations for one picture, counted against the budget; past it they fail and the
// picture is refused even where libpng itself would only skip the chunk.
struct PngBudget {
    size_t used = 0;
    bool exceeded = false;
};

png_voidp budgetMalloc(png_structp png, png_alloc_size_t n) {
    auto* b = static_cast<PngBudget*>(png_get_mem_ptr(png));
    if (n > kPngWorkBudget || b->used + n > kPngWorkBudget) {
        b->exceeded = true;
        return nullptr;
    }
    auto* p = static_cast<max_align_t*>(std::malloc(sizeof(max_align_t) + n));
    if (!p) return nullptr;
    *reinterpret_cast<size_t*>(p) = n;
    b->used += n;
    return p + 1;
}

void budgetFree(png_structp png, png_voidp ptr) {
    if (!ptr) return;
    auto* p = static_cast<max_align_t*>(ptr) - 1;
    static_cast<PngBudget*>(png_get_mem_ptr(png))->used -= *reinterpret_cast<size_t*>(p);
    std::free(p);
}

struct PngSource {
    const uint8_t* data;
    size_t size, at;
};

void readFromMemory(png_structp png, png_bytep out, size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->at) png_error(png, "truncated");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Text and other chunks libpng keeps for one picture; one more and the picture is refused.
constexpr int kPngChunkCache = 32;

// Whether every one of n RGBA pixels has alpha 255. Not inlined: inside readPng's setjmp frame
// the compiler would not vectorise it.
[[gnu::noinline]] bool allOpaque(const uint8_t* rgba, size_t n) {
    // fixed blocks ANDed lane by lane: the compiler makes the block one vector operation
    constexpr size_t kBlock = 16;
    uint32_t lanes[kBlock];
    for (uint32_t& l : lanes) l = ~uint32_t(0);
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        uint32_t px[kBlock];
        std::memcpy(px, rgba + 4 * i, sizeof px);
        for (size_t k = 0; k < kBlock; ++k) lanes[k] &= px[k];
    }
    for (; i < n; ++i) {
        uint32_t px;
        std::memcpy(&px, rgba + 4 * i, 4);
        lanes[0] &= px;
    }
    uint32_t all = ~uint32_t(0);
    for (uint32_t l : lanes) all &= l;
    uint8_t bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[3] == 0xFF;
}

// Reads the picture into rgba; false when libpng gave up (its error jumps back here). hasAlpha
// ends false when the file has no alpha or every pixel turns out opaque. Nothing with a
// destructor lives in this frame: the jump would skip it.
bool readPng(png_structp png, png_infop info, PixelBytes& rgba, std::vector<png_bytep>& rows, png_uint_32& w,
             png_uint_32& h, bool& hasAlpha) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
    // what one chunk may inflate to (more: the chunk is dropped), and how many are looked at
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_chunk_cache_max(png, kPngChunkCache + 2);  // counts down; at 1 nothing more is kept
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // straight 8-bit RGBA in sRGB
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (w == 0 || h == 0 || png_get_rowbytes(png, info) != size_t(w) * 4) return false;
    rgba.resize(size_t(w) * h * 4);  // not zero-filled: every row is read into
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + size_t(y) * w * 4;
    if (passes == 1) {
        // row by row, each looked at while it is still in the cache
        bool opaque = hasAlpha;
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, rows[y], nullptr);
            opaque = opaque && allOpaque(rows[y], w);
        }
        if (opaque) hasAlpha = false;
    } else {
        png_read_image(png, rows.data());
        if (hasAlpha && allOpaque(rgba.data(), size_t(w) * h)) hasAlpha = false;
    }
    png_read_end(png, nullptr);
    return true;
}

bool decodePng(const uint8_t* data, size_t size, Image& img, std::string& why) {
    PngBudget budget;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning, &budget,
                                               budgetMalloc, budgetFree);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngSource src{data, size, 0};
    PixelBytes rgba;
    std::vector<png_bytep> rows;
    png_uint_32 w = 0, h = 0;
    bool hasAlpha = true;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &src, readFromMemory);
        // Every chunk's CRC is checked, the compressed picture data's too; zlib's own Adler-32
        // over the same bytes adds nothing but time.
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        ok = readPng(png, info, rgba, rows, w, h, hasAlpha);
    }
    if (budget.exceeded) {
        why = "more than " + std::to_string(kPngWorkBudget >> 20) + " MB of chunks to inflate";
        ok = false;
    } else if (info && png_get_chunk_cache_max(png) == 1) {  // it counts down to 1
        why = "more than " + std::to_string(kPngChunkCache) + " text chunks";
        ok = false;
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return false;
    img.width = int(w);
    img.height = int(h);
    img.hasAlpha = hasAlpha;
    img.rgba = std::move(rgba);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& img) {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    if (!pemo_decode_jpeg(data, size, Image::kMaxSide, &px, &w, &h)) return false;
    img.width = w;
    img.height = h;
    img.hasAlpha = false;  // JPEG has none
    img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    std::free(px);
    return true;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asked of the open descriptor, so the answer belongs to the very file that is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileBytes;
    if (ok) out.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 here means the file became shorter than fstat said, which counts as failure;
        // short reads just go round again.
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool Image::loadFile(const std::string& path, std::string* why) {
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    return readFile(path, bytes) && loadMemory(bytes.data(), bytes.size(), why);
}

bool Image::loadMemory(const uint8_t* data, size_t size, std::string* why) {
    if (!data || size == 0) return false;
    Image img;
    std::string reason;
    const bool ok =
        isPng(data, size) ? decodePng(data, size, img, reason) : isJpeg(data, size) && decodeJpeg(data, size, img);
    if (ok) *this = std::move(img);
    if (why) *why = reason;
    return ok;
}

bool Image::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGBA;
    // Encoded first, then written whole or not at all: a full disk or a kill leaves no part of a picture.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr) && size > 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    }
    png_image_free(&png);
    std::string error;
    return ok && writeFileAtomically(path, bytes.data(), size, error);
}

namespace {
// c * a / 255, rounded to nearest.
inline uint8_t scaleByAlpha(unsigned c, unsigned a) {
    const unsigned x = c * a + 128;
    return uint8_t((x + (x >> 8)) >> 8);
}

inline void premultiplyPixel(uint8_t* p) {
    const unsigned a = p[3];
    p[0] = scaleByAlpha(p[0], a);
    p[1] = scaleByAlpha(p[1], a);
    p[2] = scaleByAlpha(p[2], a);
}
}  // namespace

void Image::premultiply() {
    if (!hasAlpha) return;
    uint8_t* p = rgba.data();
    const size_t n = rgba.size() / 4;
    // Fixed blocks of pixels without a branch: the compiler turns the block into vector code.
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        uint8_t* block = p + 4 * i;
        for (size_t k = 0; k < kBlock; ++k) premultiplyPixel(block + 4 * k);
    }
    for (; i < n; ++i) premultiplyPixel(p + 4 * i);
}

}  // namespace engine
