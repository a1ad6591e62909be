#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

// Opaque handles of the bridge (JNI jclass, jmethodID, jstring on the real backend).
using JClass = void*;
using JMethod = void*;
using JString = void*;

// The calls the game makes on a looked-up static method.
class JavaEnv {
public:
    virtual ~JavaEnv() = default;
    virtual void CallStaticVoidMethod(JClass cls, JMethod method) = 0;
    virtual void CallStaticVoidMethodInt(JClass cls, JMethod method, int arg) = 0;
    virtual void CallStaticVoidMethodString(JClass cls, JMethod method, JString arg) = 0;
    virtual JString NewStringUTF(const char* utf8) = 0;
    virtual void DeleteLocalRef(void* ref) = 0;
};

struct JniMethodInfo {
    JavaEnv* env = nullptr;
    JClass classID = nullptr;
    JMethod methodID = nullptr;
};

// Looks up static methods of a class; one backend at a time.
class JavaBridgeBackend {
public:
    virtual ~JavaBridgeBackend() = default;
    virtual bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) = 0;
};

// A static method of the activity, as a lookup names it ("trackEvent", "(I)V").
struct ActivityMethod {
    std::string name;
    std::string signature;
};

// One recorded activity call.
struct BridgeCall {
    std::string method;
    std::string signature;
    bool hasArg = false;
    std::string arg;  // int as decimal text, or the string's UTF-8
};

// The desktop host: records every call of a method it knows; unknown methods are not found.
// It never hands a path or link to a shell. It checks that every local ref is released.
class DesktopHost : public JavaBridgeBackend, public JavaEnv {
public:
    DesktopHost() = default;  // knows no class and no method
    // Knows the static methods `methods` of the class `activityClass`.
    DesktopHost(std::string activityClass, std::vector<ActivityMethod> methods);
    bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                             const char* signature) override;
    void CallStaticVoidMethod(JClass cls, JMethod method) override;
    void CallStaticVoidMethodInt(JClass cls, JMethod method, int arg) override;
    void CallStaticVoidMethodString(JClass cls, JMethod method, JString arg) override;
    JString NewStringUTF(const char* utf8) override;
    void DeleteLocalRef(void* ref) override;

    void removeMethod(const std::string& name);  // simulates an activity without it
    void addMethod(const std::string& name, const std::string& signature);
    int liveLocalRefs() const;  // classes and strings handed out and not yet released
    std::vector<BridgeCall> calls;
    using Observer = std::function<void(const BridgeCall&)>;
    Observer observer;

private:
    using Method = ActivityMethod;
    // The method behind an id handed out by a lookup, when the call's form fits its signature.
    const Method* callable(JClass cls, JMethod method, const char* signature, const char* form);
    void record(const Method& m, bool hasArg, const std::string& arg);

    std::string activityClass_;
    std::vector<Method> methods_;
    std::vector<std::unique_ptr<std::string>> strings_;
    std::set<void*> liveRefs_;
    int classToken_ = 0;                              // class refs handed out so far
    std::vector<std::unique_ptr<int>> classRefs_;     // storage behind the live class refs
    std::map<std::string, std::unique_ptr<Method>> methodIds_;  // by name + signature; ids stay valid
};

class JniHelper {
public:
    static void setBackend(std::shared_ptr<JavaBridgeBackend> backend);
    static JavaBridgeBackend* backend();
    // False when the method is missing or there is no backend.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
};

}  // namespace engine
