/*
 * Plays the Java side of the bridge on a desktop by recording calls instead of making them. A
 * lookup hands out a class ref and a method id, a call made with them is checked against both, and
 * a call that passes is appended to calls and shown to the observer. Class refs and strings are
 * heap objects whose addresses serve as handles, and liveRefs_ holds those not yet released. A
 * caller looks up first, calls with the handles it got, then gives each ref back through
 * DeleteLocalRef.
 */
#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/bridge/JniHelper.h"

namespace engine {

namespace {

const char* const kNoArg = "()V";
const char* const kIntArg = "(I)V";
const char* const kStringArg = "(Ljava/lang/String;)V";

// Compares addresses only and never reads through p, so a handle whose storage is already gone can
// still be tested. Null is never held.
template <typename T>
bool holds(const std::vector<std::unique_ptr<T>>& v, const void* p) {
    return p && std::any_of(v.begin(), v.end(), [&](const std::unique_ptr<T>& e) { return e.get() == p; });
}

}  // namespace

DesktopHost::DesktopHost(std::string activityClass, std::vector<ActivityMethod> methods)
    : activityClass_(std::move(activityClass)), methods_(std::move(methods)) {}

bool DesktopHost::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                      const char* signature) {
    if (!className || !methodName || !signature) return false;
    // A host built without a class matches nothing, not even an empty className.
    if (activityClass_.empty() || activityClass_ != className) return false;
    auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) {
        return m.name == methodName && m.signature == signature;
    });
    if (it == methods_.end()) return false;

    // Like a jmethodID, the id of a name + signature stays the same for the whole run.
    std::unique_ptr<Method>& id = methodIds_[it->name + it->signature];
    // The id is a copy kept apart from methods_, so it survives removeMethod and a reallocation of
    // that vector. After a removal new lookups fail, while an id handed out earlier still works.
    if (!id) id.reset(new Method(*it));

    // Each successful lookup makes a new class ref, even for the same class, so two lookups need
    // two releases. Only the address matters; the number stored there is not read back.
    classRefs_.push_back(std::make_unique<int>(++classToken_));
    void* cls = classRefs_.back().get();
    liveRefs_.insert(cls);

    info.env = this;
    info.classID = cls;
    info.methodID = id.get();
    return true;
}

// Nothing is read through the caller's pointers until they match: the id is searched for by
// address among those handed out, and the class ref among the live ones. Any mismatch is logged
// and gives nullptr, and the CallStatic methods then record nothing.
const DesktopHost::Method* DesktopHost::callable(JClass cls, JMethod method, const char* signature,
                                                 const char* form) {
    const Method* found = nullptr;
    for (const auto& kv : methodIds_)
        if (kv.second.get() == method) found = kv.second.get();
    if (!found) {
        log("bridge: %s with an unknown method id", form);
        return nullptr;
    }
    if (!holds(classRefs_, cls)) {
        log("bridge: %s of %s through a released or unknown class ref", form, found->name.c_str());
        return nullptr;
    }
    // Compares the text of the signatures. An int call, which passes "(I)V", on a method found as
    // "()V" is refused here.
    if (found->signature != signature) {
        log("bridge: %s does not fit %s%s", form, found->name.c_str(), found->signature.c_str());
        return nullptr;
    }
    return found;
}

void DesktopHost::record(const Method& m, bool hasArg, const std::string& arg) {
    BridgeCall call;
    call.method = m.name;
    call.signature = m.signature;
    call.hasArg = hasArg;
    call.arg = arg;
    calls.push_back(call);
    // The call is stored before the observer runs, so the observer already finds it at the end of
    // calls.
    if (observer) observer(calls.back());
}

void DesktopHost::CallStaticVoidMethod(JClass cls, JMethod method) {
    if (const Method* m = callable(cls, method, kNoArg, "CallStaticVoidMethod")) record(*m, false, std::string());
}

void DesktopHost::CallStaticVoidMethodInt(JClass cls, JMethod method, int arg) {
    if (const Method* m = callable(cls, method, kIntArg, "CallStaticVoidMethodInt"))
        record(*m, true, std::to_string(arg));
}

void DesktopHost::CallStaticVoidMethodString(JClass cls, JMethod method, JString arg) {
    const Method* m = callable(cls, method, kStringArg, "CallStaticVoidMethodString");
    if (!m) return;
    if (arg && !holds(strings_, arg)) {
        log("bridge: %s called with a released or unknown string", m->name.c_str());
        return;
    }
    // A null jstring reaches Java as null; it is recorded as an empty argument.
    record(*m, true, arg ? *static_cast<const std::string*>(arg) : std::string());
}

// Copies the text, and the copy lives until DeleteLocalRef. Null input gives a null handle and
// leaves the count of live refs as it was.
JString DesktopHost::NewStringUTF(const char* utf8) {
    if (!utf8) return nullptr;
    strings_.push_back(std::make_unique<std::string>(utf8));
    void* ref = strings_.back().get();
    liveRefs_.insert(ref);
    return ref;
}

void DesktopHost::DeleteLocalRef(void* ref) {
    if (!ref) return;
    // Erasing from liveRefs_ first makes a second release of the same ref end here, before either
    // storage list is searched.
    if (!liveRefs_.erase(ref)) {
        log("bridge: DeleteLocalRef of a released or unknown ref");
        return;
    }
    auto s = std::find_if(strings_.begin(), strings_.end(), [&](const auto& p) { return p.get() == ref; });
    if (s != strings_.end()) {
        strings_.erase(s);
        return;
    }
    auto c = std::find_if(classRefs_.begin(), classRefs_.end(), [&](const auto& p) { return p.get() == ref; });
    if (c != classRefs_.end()) classRefs_.erase(c);
}

// Goes by name alone, so every overload of that name is dropped.
void DesktopHost::removeMethod(const std::string& name) {
    methods_.erase(std::remove_if(methods_.begin(), methods_.end(), [&](const Method& m) { return m.name == name; }),
                   methods_.end());
}

// The same name with another signature counts as a separate method; an exact duplicate is ignored.
void DesktopHost::addMethod(const std::string& name, const std::string& signature) {
    for (const Method& m : methods_)
        if (m.name == name && m.signature == signature) return;
    methods_.push_back({name, signature});
}

int DesktopHost::liveLocalRefs() const { return static_cast<int>(liveRefs_.size()); }

}  // namespace engine
