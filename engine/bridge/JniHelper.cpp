/*
 * Keeps one bridge backend per EngineContext and sends method lookups to it, so setBackend has to
 * come before the first lookup that should succeed.
 */
#include "engine/bridge/JniHelper.h"

#include "engine/base/EngineContext.h"

namespace engine {

namespace {

struct BridgeState {
    std::shared_ptr<JavaBridgeBackend> backend;
};

std::shared_ptr<JavaBridgeBackend>& backendSlot() { return EngineContext::current().state<BridgeState>().backend; }

}  // namespace

void JniHelper::setBackend(std::shared_ptr<JavaBridgeBackend> backend) { backendSlot() = std::move(backend); }

// The pointer is borrowed: the slot keeps its share, and setBackend may end the object's life.
JavaBridgeBackend* JniHelper::backend() { return backendSlot().get(); }

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    JavaBridgeBackend* b = backendSlot().get();
    if (!b || !className || !methodName || !signature) return false;
    return b->getStaticMethodInfo(info, className, methodName, signature);
}

}  // namespace engine
