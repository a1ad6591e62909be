#pragma once
#ifdef PEMO_HAVE_JNI
#include <jni.h>

#include <string>

#include "engine/bridge/JniHelper.h"

namespace engine {

// The bridge over a real Java VM. Classes are found as prefix + className
// ("org/pemo/" + "HostActivity"). Each call works on the calling thread's JNIEnv,
// attaching the thread to the VM first when needed.
class JniBackend : public JavaBridgeBackend, public JavaEnv {
public:
    JniBackend(JavaVM* vm, std::string classPrefix);

    bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                             const char* signature) override;
    void CallStaticVoidMethod(JClass cls, JMethod method) override;
    void CallStaticVoidMethodInt(JClass cls, JMethod method, int arg) override;
    void CallStaticVoidMethodString(JClass cls, JMethod method, JString arg) override;
    JString NewStringUTF(const char* utf8) override;
    void DeleteLocalRef(void* ref) override;

    // The calling thread's environment (attached on demand); nullptr when that fails.
    JNIEnv* env();

private:
    // Clears a pending Java exception; true when there was one.
    bool clearException(JNIEnv* e, const char* what);

    JavaVM* vm_ = nullptr;
    std::string prefix_;
};

}  // namespace engine
#endif  // PEMO_HAVE_JNI
