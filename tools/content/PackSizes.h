#pragma once
#include <string>

#include "engine/texture/TextureCache.h"

namespace content {

// The sizes of the pictures the running pack lacks (they are drawn as cards of that size):
// from the pack's own "manifest.txt", else from `fallback` (the built placeholder pack's
// manifest); null when neither can be read. A manifest is parsed once per file and kept for
// later runs of the process while its path, time and size stay the same.
engine::TextureCache::SizeHint packPictureSizes(const std::string& fallback);

}  // namespace content
