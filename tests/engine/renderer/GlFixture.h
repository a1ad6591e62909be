/*
 * Gives renderer tests an offscreen GLES2 frame and helpers to draw quads and read pixels. SetUp()
 * installs a headless backend as the renderer's global one, a test draws between begin() and
 * end(), and end() returns the finished frame as an image for at() and EXPECT_RGB_NEAR. Design
 * units and pixels coincide, so coordinates can be compared directly.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Ref.h"
#include "engine/image/Image.h"
#include "engine/platform/EglHeadless.h"
#include "engine/platform/Gles2Headless.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/Gles2Backend.h"

// A 64 x 64 pixel offscreen GL frame showing design space (0,0)-(64,64), cleared to opaque black.
class GlFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        // TearDown() runs after a skip as well, with gl and r still null, which is why it touches
        // nothing but the singletons.
        if (!engine::EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
        auto b = engine::makeHeadlessGlBackend(kSize, kSize);
        ASSERT_TRUE(b);
        // A borrowed pointer: the renderer owns the backend once it is moved in below.
        gl = static_cast<engine::Gles2Backend*>(b.get());
        engine::Renderer::setBackend(std::move(b));
        r = engine::Renderer::getInstance();
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance()->clear();  // programs go while their context lives
        engine::Renderer::setBackend(nullptr);
    }

    void begin() { r->beginFrame(kSize, kSize, engine::Rect(0, 0, kSize, kSize)); }
    engine::Image end() {
        r->endFrame();
        engine::Image img;
        EXPECT_TRUE(gl->readPixels(img));
        return img;
    }

public:
    // Axis-aligned quad in design coordinates with one (premultiplied) colour and the full texture.
    static engine::Quad rect(float x, float y, float w, float h, engine::Color4B c = {255, 255, 255, 255}) {
        // v is 1 at the bottom edge because a texture's first row is the top of its picture.
        engine::Quad q;
        auto set = [&](engine::V2F_C4B_T2F& v, float px, float py, float u, float t) {
            v.x = px; v.y = py; v.u = u; v.v = t;
            v.r = c.r; v.g = c.g; v.b = c.b; v.a = c.a;
        };
        set(q.bl, x, y, 0, 1);
        set(q.br, x + w, y, 1, 1);
        set(q.tl, x, y + h, 0, 0);
        set(q.tr, x + w, y + h, 1, 0);
        return q;
    }

    // Pixel at design (x, y) of a frame read top-to-bottom.
    static engine::Color4B at(const engine::Image& img, int x, int y) {
        // Image rows run downwards while y runs upwards: in a 64-pixel-high frame y = 0 is row 63.
        // x and y must lie inside the image.
        const uint8_t* p = &img.rgba[(size_t(img.height - 1 - y) * img.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

protected:
    engine::Gles2Backend* gl = nullptr;
    engine::Renderer* r = nullptr;
};

// px is evaluated once, so it may be a call with side effects such as at(end(), 5, 5). Alpha is
// not compared, and a channel may be off by up to 3 to allow for rounding in blending.
#define EXPECT_RGB_NEAR(px, R, G, B)                                                         \
    do {                                                                                   \
        const engine::Color4B c_ = (px);                                                   \
        EXPECT_TRUE(std::abs(c_.r - (R)) <= 3 && std::abs(c_.g - (G)) <= 3 && std::abs(c_.b - (B)) <= 3) \
            << "got (" << int(c_.r) << "," << int(c_.g) << "," << int(c_.b) << "), want (" << (R) << "," \
            << (G) << "," << (B) << ")";                                                   \
    } while (0)
