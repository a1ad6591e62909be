#include "engine/image/Image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/image/jpeg_decode.h"

namespace engine {

namespace {

// A picture file larger than this is not read (an 8192 x 8192 PNG is far smaller).
constexpr size_t kMaxFileBytes = size_t(256) << 20;

bool isPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }
bool isJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

// libpng reports errors by longjmp back into the function that called setjmp; the two steps
// below keep only trivially destructible locals so that the jump skips no destructor.
struct PngSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->at) png_error(png, "truncated");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    int passes = 1;
};

// Reads the header and sets the transforms to 8-bit RGBA rows.
bool readPngHeader(png_structp png, png_infop info, PngHeader& h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &h.width, &h.height, &depth, &colour, nullptr, nullptr, nullptr);
    if (h.width == 0 || h.height == 0 || h.width > unsigned(Image::kMaxSide) || h.height > unsigned(Image::kMaxSide))
        return false;
    h.hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);  // palette, low-depth grey and tRNS to 8-bit channels and alpha
    if (depth == 16) png_set_scale_16(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!h.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // pictures with a gamma of their own come out in sRGB, as the screen shows them
    png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
    h.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(h.width) * 4;
}

bool readPngRows(png_structp png, const PngHeader& h, uint8_t* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    const size_t stride = size_t(h.width) * 4;
    for (int pass = 0; pass < h.passes; ++pass)
        for (png_uint_32 y = 0; y < h.height; ++y) png_read_row(png, out + stride * y, nullptr);
    return true;
}

bool decodePng(const uint8_t* data, size_t size, Image& img) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, size, 0};
    png_set_read_fn(png, &src, readPngBytes);
    // Every chunk's CRC is checked, the compressed image data included; zlib's own Adler-32 over
    // the same bytes adds nothing but time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    PngHeader h;
    bool ok = readPngHeader(png, info, h);
    Image out;
    if (ok) {
        out.width = int(h.width);
        out.height = int(h.height);
        out.hasAlpha = h.hasAlpha;
        out.rgba.resize(size_t(h.width) * h.height * 4);  // every row is written below
        ok = readPngRows(png, h, out.rgba.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok) img = std::move(out);
    return ok;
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
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxFileBytes;
    if (ok) out.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool Image::loadFile(const std::string& path) {
    if (path.empty()) return false;
    std::vector<uint8_t> bytes;
    return readFile(path, bytes) && loadMemory(bytes.data(), bytes.size());
}

bool Image::loadMemory(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    Image img;
    const bool ok = isPng(data, size) ? decodePng(data, size, img) : isJpeg(data, size) && decodeJpeg(data, size, img);
    if (ok) *this = std::move(img);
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
    // Encoded first, then written with every write checked: a full disk is a failure.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr) && size > 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    }
    png_image_free(&png);
    if (!ok) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, size, f) == size;
    return std::fclose(f) == 0 && written;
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
