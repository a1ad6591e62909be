/*
 * Owns the one process-wide FontRasterizer: setInstance takes ownership and destroys the previous
 * one, and passing null clears it.
 */
#include "engine/text/FontRasterizer.h"

namespace engine {

namespace {
std::unique_ptr<FontRasterizer>& slot() {
    static std::unique_ptr<FontRasterizer> r;
    return r;
}
}  // namespace

void FontRasterizer::setInstance(std::unique_ptr<FontRasterizer> r) { slot() = std::move(r); }

FontRasterizer* FontRasterizer::instance() { return slot().get(); }

}  // namespace engine
