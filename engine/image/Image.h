#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// An allocator whose resize() leaves new elements uninitialised: a decoder writes every byte
// of the buffer it sizes. Values given explicitly (assign(n, v), resize(n, v)) are written.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UninitAllocator<uint8_t>>;

// Decoded picture, RGBA8, rows top to bottom, straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    PixelBytes rgba;
    // False when the decoder knows every pixel is opaque (a file without alpha, or one whose
    // every pixel turned out opaque): premultiply() then has nothing to do.
    bool hasAlpha = true;

    // Widest and tallest picture decoded; a larger one is refused from its header.
    static constexpr int kMaxSide = 8192;

    // PNG (libpng) or JPEG (libjpeg); false, leaving the image as it was, when the data is
    // neither, is damaged, or is larger than kMaxSide a side. A PNG whose chunks would make the
    // decoder inflate or keep more than a bounded work budget (16 MB) is refused too, with the
    // reason in `why` (left empty for the other failures).
    bool loadFile(const std::string& path, std::string* why = nullptr);
    bool loadMemory(const uint8_t* data, size_t size, std::string* why = nullptr);
    // Both saves write the file whole or not at all (engine/base/AtomicFile.h).
    bool savePNG(const std::string& path) const;
    // Baseline JPEG; alpha is dropped. quality 1 (worst) to 100.
    bool saveJPEG(const std::string& path, int quality = 90) const;
    // Colour times alpha, rounded; one pass over the pixels, skipped for opaque pictures.
    void premultiply();
};

}  // namespace engine
