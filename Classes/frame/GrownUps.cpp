/*
 * Stores the two callbacks with the current engine context and tests each for null before calling;
 * provide replaces both at once.
 */
#include "frame/GrownUps.h"

#include "engine/base/EngineContext.h"

namespace {
GrownUps& links() { return engine::EngineContext::current().state<GrownUps>(); }
}  // namespace

void GrownUps::provide(const GrownUps& given) { links() = given; }

bool GrownUps::isPageDown() {
    const GrownUps& l = links();
    return l.pageDown && l.pageDown();
}

bool GrownUps::openGate(int index) {
    const GrownUps& l = links();
    if (!l.gate) return false;
    l.gate(index);
    return true;
}
