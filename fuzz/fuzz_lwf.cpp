// The movie description text.
#include "FuzzSupport.h"
#include "engine/lwf/Description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();  // quiet log
    const engine::lwf::Description d =
        engine::lwf::Description::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.lwf");
    if (d.size.width <= 0 || d.size.height <= 0) abort();
    // The length is tested as !(seconds > 0), so a NaN aborts as well as zero or a negative;
    // seconds <= 0 would let NaN through.
    for (const auto& i : d.instances)
        for (const auto& l : i.labels)
            if (!(l.seconds > 0)) abort();
    return 0;
}
