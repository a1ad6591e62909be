#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Vertex or index data kept for the GPU. The bytes stay here; the backend uploads them the
// first time a command uses the buffer and again after each setData, and keeps its handle
// in backendHandle (as for textures).
class GpuBuffer : public Ref {
public:
    enum class Kind { Vertex, Index };
    // How often the data is expected to change (a hint for the upload).
    enum class Usage { Static, Dynamic };

    static GpuBuffer* create(Kind kind);  // autoreleased, empty
    ~GpuBuffer() override;

    void setData(const void* data, size_t bytes, Usage usage);
    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }
    Kind kind() const { return kind_; }
    Usage usage() const { return usage_; }
    unsigned version() const { return version_; }

    void* backendHandle = nullptr;
    unsigned uploadedVersion = 0;

private:
    explicit GpuBuffer(Kind kind) : kind_(kind) {}
    Kind kind_;
    Usage usage_ = Usage::Static;
    std::vector<uint8_t> data_;
    unsigned version_ = 1;
};

}  // namespace engine
