#include "engine/image/Image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool decodePng(const uint8_t* data, size_t size, Image& img) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return false;
    if (png.width == 0 || png.height == 0 || png.width > unsigned(Image::kMaxSide) ||
        png.height > unsigned(Image::kMaxSide)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgba = std::move(rgba);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, Image& img) {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    if (!pemo_decode_jpeg(data, size, Image::kMaxSide, &px, &w, &h)) return false;
    img.width = w;
    img.height = h;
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

void Image::premultiply() {
    // through a plain pointer: this runs over every pixel of every picture loaded
    uint8_t* p = rgba.data();
    const size_t n = rgba.size() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

}  // namespace engine
