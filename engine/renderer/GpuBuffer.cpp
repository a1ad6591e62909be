/*
 * Copies the caller's bytes on setData and bumps version_, which starts at 1 against an
 * uploadedVersion of 0, so a new buffer counts as not yet uploaded.
 */
#include "engine/renderer/GpuBuffer.h"

#include <cstring>

#include "engine/renderer/Renderer.h"

namespace engine {

GpuBuffer* GpuBuffer::create(Kind kind) {
    auto* b = new GpuBuffer(kind);
    b->autorelease();
    return b;
}

GpuBuffer::~GpuBuffer() { Renderer::backend()->bufferDestroyed(this); }

void GpuBuffer::setData(const void* data, size_t bytes, Usage usage) {
    data_.resize(bytes);
    if (bytes) std::memcpy(data_.data(), data, bytes);
    usage_ = usage;
    ++version_;
}

}  // namespace engine
