// The desktop program's input script.
#include "../desktop/Script.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (double run : {-1.0, 5.0}) {
        std::vector<ScriptStep> steps;
        std::string error;
        if (!parseScript(text, steps, error, run)) continue;
        // memory follows the lines, not the times written in them
        if (steps.size() > 3 * (size + 1)) abort();
        for (size_t i = 1; i < steps.size(); ++i)
            if (steps[i].at < steps[i - 1].at) abort();
    }
    return 0;
}
