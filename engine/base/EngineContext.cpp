#include "engine/base/EngineContext.h"

namespace engine {

namespace {
// Never destroyed at exit: the program's last run is torn down by destroy(), not by the
// order of static destructors.
EngineContext* g_context = nullptr;
}  // namespace

EngineContext& EngineContext::current() {
    if (!g_context) g_context = new EngineContext();
    return *g_context;
}

void EngineContext::destroy() {
    if (!g_context) return;
    delete g_context;
    g_context = nullptr;
}

EngineContext::~EngineContext() {
    // Newest first. A state stays reachable while its destructor runs; one made by a
    // destructor is newer still and goes next.
    while (!entries_.empty()) {
        const size_t i = entries_.size() - 1;
        std::function<void()> destroyIt = entries_[i].destroy;
        const std::type_index type = entries_[i].type;
        destroyIt();
        index_.erase(type);
        entries_.erase(entries_.begin() + long(i));
    }
}

}  // namespace engine
