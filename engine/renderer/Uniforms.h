#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One uniform's value as a program holds it and a draw command copies it.
struct UniformValue {
    enum class Kind { Float, Int, Matrix } kind = Kind::Float;
    int size = 1;   // components of one element: 1 to 4; a matrix's 4, 9 or 16
    int count = 1;  // array elements
    std::vector<float> f;
    std::vector<int> i;
    bool operator==(const UniformValue& o) const {
        return kind == o.kind && size == o.size && count == o.count && f == o.f && i == o.i;
    }
    bool operator!=(const UniformValue& o) const { return !(*this == o); }
};

// Values by uniform name. Commands share an immutable snapshot; setting a value after a
// snapshot was taken makes a new one.
using UniformValues = std::map<std::string, UniformValue>;
using UniformSnapshot = std::shared_ptr<const UniformValues>;

inline bool sameUniforms(const UniformSnapshot& a, const UniformSnapshot& b) {
    if (a == b) return true;
    const bool aEmpty = !a || a->empty(), bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return *a == *b;
}

}  // namespace engine
