/*
 * Carries the bridge's lookups and calls to a Java VM through JNI; it is built only when
 * PEMO_HAVE_JNI is defined. A lookup resolves the class and its static method and returns them
 * with this object as the env to call through. Each call fetches the JNIEnv of its own thread, and
 * one that runs Java code then clears any exception left behind, because JNI allows very few calls
 * while one is pending.
 */
#ifdef PEMO_HAVE_JNI
#include "engine/bridge/JniBackend.h"

#include <vector>

#include "engine/base/log.h"

namespace engine {

namespace {

// Decodes UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::vector<jchar> utf16(const char* text) {
    std::vector<jchar> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned c = *p;
        // Number of continuation bytes the lead byte promises; -1 marks a byte that cannot start a
        // character.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        // Keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F, so
        // cp goes from 0x2 to 0x82 to 0x20AC.
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut off by the end of the
            // text is not read past it.
            if ((p[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes
        // to 0, below 0x80.
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        if (i <= extra || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // A broken sequence is skipped only up to the byte that broke it, which is then
            // decoded afresh: E2 82 41 gives one U+FFFD and then "A".
            p += (i <= extra) ? i : extra + 1;
            continue;
        }
        p += extra + 1;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
    }
    return out;
}

}  // namespace

JniBackend::JniBackend(JavaVM* vm, std::string classPrefix) : vm_(vm), prefix_(std::move(classPrefix)) {}

JNIEnv* JniBackend::env() {
    if (!vm_) return nullptr;
    JNIEnv* e = nullptr;
    jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (rc == JNI_OK) return e;
    // rc keeps the result of GetEnv, so after a failed attach the log shows JNI_EDETACHED, not the
    // attach error.
    if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) return e;
    log("bridge: cannot get a JNIEnv for this thread (%d)", static_cast<int>(rc));
    return nullptr;
}

bool JniBackend::clearException(JNIEnv* e, const char* what) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionClear();
    log("bridge: Java exception in %s", what);
    return true;
}

bool JniBackend::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* e = env();
    if (!e) return false;

    std::string name = prefix_ + className;
    // FindClass wants slashes, so a dotted prefix such as "org.pemo." works as well.
    for (char& ch : name)
        if (ch == '.') ch = '/';
    jclass cls = e->FindClass(name.c_str());
    if (!cls) {
        e->ExceptionClear();  // NoClassDefFoundError
        return false;
    }
    jmethodID method = e->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        e->ExceptionClear();  // NoSuchMethodError
        e->DeleteLocalRef(cls);
        return false;
    }
    info.env = this;
    // This is a JNI local ref: it is valid only on the current thread, and the caller releases it.
    // On the failure path above it is released here instead.
    info.classID = cls;
    info.methodID = method;
    return true;
}

// A Java exception is logged and dropped, so the caller gets no sign of it. Without an env, class
// or method the call does nothing.
void JniBackend::CallStaticVoidMethod(JClass cls, JMethod method) {
    JNIEnv* e = env();
    if (!e || !cls || !method) return;
    e->CallStaticVoidMethod(static_cast<jclass>(cls), static_cast<jmethodID>(method));
    clearException(e, "CallStaticVoidMethod");
}

void JniBackend::CallStaticVoidMethodInt(JClass cls, JMethod method, int arg) {
    JNIEnv* e = env();
    if (!e || !cls || !method) return;
    e->CallStaticVoidMethod(static_cast<jclass>(cls), static_cast<jmethodID>(method), static_cast<jint>(arg));
    clearException(e, "CallStaticVoidMethod(I)");
}

void JniBackend::CallStaticVoidMethodString(JClass cls, JMethod method, JString arg) {
    JNIEnv* e = env();
    if (!e || !cls || !method) return;
    e->CallStaticVoidMethod(static_cast<jclass>(cls), static_cast<jmethodID>(method), static_cast<jstring>(arg));
    clearException(e, "CallStaticVoidMethod(String)");
}

JString JniBackend::NewStringUTF(const char* utf8) {
    JNIEnv* e = env();
    if (!e || !utf8) return nullptr;
    // JNI's NewStringUTF wants modified UTF-8; going through UTF-16 takes any UTF-8 text.
    std::vector<jchar> units = utf16(utf8);
    // An empty vector may have a null data(), so an empty text passes the address of a dummy unit
    // with length 0.
    const jchar none = 0;
    jstring s = e->NewString(units.empty() ? &none : units.data(), static_cast<jsize>(units.size()));
    if (!s) clearException(e, "NewStringUTF");
    return s;
}

void JniBackend::DeleteLocalRef(void* ref) {
    JNIEnv* e = env();
    if (e && ref) e->DeleteLocalRef(static_cast<jobject>(ref));
}

}  // namespace engine
#endif  // PEMO_HAVE_JNI
