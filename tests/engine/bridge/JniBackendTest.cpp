/*
 * Runs JniBackend against a real Java VM, and is built only when PEMO_HAVE_JNI is defined. The
 * suite set-up makes a temporary folder, starts the VM with that folder as its class path, and
 * compiles a small Java activity into it with javac. The tests then look up and call the
 * activity's static methods through the backend, and read back what the Java side noted down. VM,
 * folder and skip reason are shared by the suite; if the set-up fails, the tests are skipped
 * rather than failed.
 */
#ifdef PEMO_HAVE_JNI
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/bridge/JniBackend.h"

extern char** environ;

using engine::JniBackend;
using engine::JniMethodInfo;
namespace fs = std::filesystem;

namespace {

// The Java end of the tests. Its methods append a line to a static list, and recorded() returns
// those lines joined by newlines and empties the list, so a read covers only the calls since the
// previous one. fail() throws without recording anything.
const char* const kActivitySource = R"(package org.pemo;

import java.util.ArrayList;
import java.util.List;

public class HostActivity {
    private static final List<String> calls = new ArrayList<>();
    public static void trackEvent(int code) { calls.add("trackEvent " + code); }
    public static void trackView() { calls.add("trackView"); }
    public static void savegallery(String path) { calls.add("savegallery " + path); }
    public static void fail() { throw new IllegalStateException("from the test"); }
    public static byte[] recorded() {
        String s = String.join("\n", calls);
        calls.clear();
        return s.getBytes(java.nio.charset.StandardCharsets.UTF_8);
    }
}
)";

bool executable(const std::string& p) { return !p.empty() && ::access(p.c_str(), X_OK) == 0; }

// The javac of the JDK whose libjvm this process linked, else JAVA_HOME, default-java, PATH.
std::vector<std::string> javacCandidates() {
    std::vector<std::string> out;
    Dl_info dl;
    // dladdr gives the path of the library that holds JNI_CreateJavaVM. Going up three levels
    // turns /jdk/lib/server/libjvm.so into /jdk, whose bin folder should hold the matching javac.
    // A guess that does not exist is dropped later by executable().
    if (dladdr(reinterpret_cast<void*>(&JNI_CreateJavaVM), &dl) && dl.dli_fname) {
        fs::path home = fs::path(dl.dli_fname).parent_path().parent_path().parent_path();  // lib/server/libjvm.so
        out.push_back((home / "bin" / "javac").string());
    }
    if (const char* jh = getenv("JAVA_HOME")) out.push_back(std::string(jh) + "/bin/javac");
    out.push_back("/usr/lib/jvm/default-java/bin/javac");
    return out;
}

// Runs argv (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the spawn. The closing null pointer
    // is how posix_spawnp finds the end of the list.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A signal can interrupt waitpid before the child has ended, so EINTR means wait again. Any
    // other error counts as a failed run.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A child killed by a signal has no exit code, so WIFEXITED has to be checked before the code
    // is read.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Copies a Java string and also deletes its local reference, so the caller must not use s
// afterwards. The copy is in JNI's modified UTF-8, which equals plain UTF-8 for the ASCII version
// text read here.
std::string javaString(JNIEnv* env, jstring s) {
    if (!s) return "<null>";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    env->ReleaseStringUTFChars(s, chars);
    env->DeleteLocalRef(s);
    return out;
}

class JniBackendTest : public ::testing::Test {
protected:
    // Only one VM fits in a process: it is made once and kept until exit.
    static void SetUpTestSuite() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal. If it fails, vm_ stays null and SetUp skips with "no VM".
        char tmpl[] = "/tmp/pemo-jni-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        fs::create_directories(dir_ + "/org/pemo");
        const std::string src = dir_ + "/org/pemo/HostActivity.java";
        std::ofstream(src) << kActivitySource;

        std::string javac;
        for (const std::string& c : javacCandidates())
            if (executable(c)) { javac = c; break; }
        if (javac.empty()) javac = "javac";  // from PATH; posix_spawnp fails when there is none

        // The class path is fixed when the VM starts, so the folder must exist by now even though
        // it holds no class yet. options keeps only a pointer into classPath, which must therefore
        // live until JNI_CreateJavaVM returns.
        std::string classPath = "-Djava.class.path=" + dir_;
        JavaVMOption options[2] = {};
        options[0].optionString = const_cast<char*>(classPath.c_str());
        // -Xrs makes the VM use fewer operating system signals, leaving more of them to the host
        // process.
        options[1].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being silently ignored.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            vm_ = nullptr;
            skipReason_ = "no Java VM could be created";
            return;
        }
        // Classes load lazily, so compile now for the VM's own release.
        std::string release = "8";
        jclass system = env->FindClass("java/lang/System");
        jmethodID getProperty =
            env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
        jstring key = env->NewStringUTF("java.version");  // "17.0.15", or "1.8.0_..." on old VMs
        // Replaces the "8" above with the running VM's version; javaString also frees the returned
        // reference.
        release = javaString(env, static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key)));
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(system);
        // Reduces the version to its feature number. "1.8.0_392" loses "1." and is cut at the next
        // mark to give "8"; "17.0.15" gives "17". A bare "21" has no mark, so find_first_of
        // returns npos and substr keeps it whole.
        if (release.rfind("1.", 0) == 0) release = release.substr(2);
        release = release.substr(0, release.find_first_of("._-+"));

        const std::vector<std::string> withRelease = {javac, "--release", release, "-d", dir_, src};
        const std::vector<std::string> plain = {javac, "-d", dir_, src};
        // The javac found may be newer than the VM, which would refuse the newer class format;
        // --release prevents that. javac 8 does not know the flag, so the plain command is the
        // fallback, and it runs only when the first one fails.
        if (!run(withRelease) && !run(plain)) skipReason_ = "javac (" + javac + ") is not available or failed";
    }

    // The VM stays; its classes are loaded by now, so their folder can go.
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing. An empty dir_ means
        // no folder was made.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, so the bodies can rely on
        // vm_ being set and the class being compiled.
        if (!skipReason_.empty() || !vm_) GTEST_SKIP() << (skipReason_.empty() ? "no VM" : skipReason_);
        engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // What the Java side recorded since the last read.
    std::string recorded(JNIEnv* env) {
        jclass cls = env->FindClass("org/pemo/HostActivity");
        jmethodID m = env->GetStaticMethodID(cls, "recorded", "()[B");
        // As bytes: GetStringUTFChars would give modified UTF-8, not UTF-8.
        auto bytes = static_cast<jbyteArray>(env->CallStaticObjectMethod(cls, m));
        // The string is sized from the array first, then filled in place. With nothing recorded
        // the length is 0 and &out[0] is still a valid address.
        std::string out(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
        env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(&out[0]));
        env->DeleteLocalRef(bytes);
        env->DeleteLocalRef(cls);
        return out;
    }

    // These are static because SetUpTestSuite runs once, without a fixture object, and its results
    // serve all the tests of the suite.
    static JavaVM* vm_;
    static std::string dir_;
    static std::string skipReason_;
    std::vector<std::string> logs_;
};

JavaVM* JniBackendTest::vm_ = nullptr;
std::string JniBackendTest::dir_;
std::string JniBackendTest::skipReason_;

TEST_F(JniBackendTest, CallsReachTheJavaActivity) {
    // The prefix goes in front of the short class name used in lookups, so "HostActivity" resolves
    // to the class in the compiled package.
    JniBackend backend(vm_, "org/pemo/");
    JNIEnv* env = backend.env();
    ASSERT_NE(env, nullptr);
    // The Java list outlives single tests, so this read throws away anything left in it before the
    // exact comparison below.
    recorded(env);

    JniMethodInfo event, view, gallery;
    ASSERT_TRUE(backend.getStaticMethodInfo(event, "HostActivity", "trackEvent", "(I)V"));
    ASSERT_TRUE(backend.getStaticMethodInfo(view, "HostActivity", "trackView", "()V"));
    ASSERT_TRUE(backend.getStaticMethodInfo(gallery, "HostActivity", "savegallery", "(Ljava/lang/String;)V"));
    EXPECT_EQ(event.env, &backend);

    event.env->CallStaticVoidMethodInt(event.classID, event.methodID, 20101);
    view.env->CallStaticVoidMethod(view.classID, view.methodID);
    // The cake sign lies outside the 16-bit range: four bytes in UTF-8, but two three-byte
    // surrogates in the modified UTF-8 that JNI's own NewStringUTF expects. It therefore shows
    // whether the backend converts real UTF-8 correctly.
    engine::JString path = gallery.env->NewStringUTF("/tmp/cake ü 🎂.png");
    ASSERT_NE(path, nullptr);
    gallery.env->CallStaticVoidMethodString(gallery.classID, gallery.methodID, path);
    gallery.env->DeleteLocalRef(path);
    for (JniMethodInfo* i : {&event, &view, &gallery}) i->env->DeleteLocalRef(i->classID);

    EXPECT_EQ(recorded(env), "trackEvent 20101\ntrackView\nsavegallery /tmp/cake ü 🎂.png");
    EXPECT_TRUE(logs_.empty());
}

TEST_F(JniBackendTest, MissesLeaveNoPendingException) {
    JniBackend backend(vm_, "org/pemo/");
    JNIEnv* env = backend.env();
    ASSERT_NE(env, nullptr);
    const struct { const char* cls; const char* name; const char* sig; } misses[] = {
        {"HostActivity", "trackEvent", "()V"},
        {"HostActivity", "openShop", "(I)V"},
        {"NoSuchActivity", "trackView", "()V"},
    };
    // In JNI a failed class or method lookup raises a Java exception, and most JNI calls are not
    // allowed while one is pending. The backend must clear it before returning false, and must
    // leave classID null.
    for (const auto& m : misses) {
        SCOPED_TRACE(std::string(m.cls) + "." + m.name + m.sig);
        JniMethodInfo info;
        EXPECT_FALSE(backend.getStaticMethodInfo(info, m.cls, m.name, m.sig));
        EXPECT_EQ(info.classID, nullptr);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    // Same VM and class name, but the prefix points to a package that does not exist, so the class
    // lookup itself misses.
    JniBackend wrongPrefix(vm_, "com/other/");
    JniMethodInfo info;
    EXPECT_FALSE(wrongPrefix.getStaticMethodInfo(info, "HostActivity", "trackView", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniBackendTest, JavaExceptionIsClearedAndLogged) {
    JniBackend backend(vm_, "org/pemo/");
    JNIEnv* env = backend.env();
    ASSERT_NE(env, nullptr);
    JniMethodInfo fail, view;
    ASSERT_TRUE(backend.getStaticMethodInfo(fail, "HostActivity", "fail", "()V"));
    // The Java method throws, yet control returns here normally: the backend clears the exception
    // and writes a single log line about it.
    backend.CallStaticVoidMethod(fail.classID, fail.methodID);
    EXPECT_FALSE(env->ExceptionCheck());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("Java exception"), std::string::npos);

    // The bridge keeps working after it.
    ASSERT_TRUE(backend.getStaticMethodInfo(view, "HostActivity", "trackView", "()V"));
    backend.CallStaticVoidMethod(view.classID, view.methodID);
    // There is no draining read at the start of this test, so the exact match relies on the other
    // tests having read back what they recorded. fail() adds no line of its own.
    EXPECT_EQ(recorded(env), "trackView");
    backend.DeleteLocalRef(fail.classID);
    backend.DeleteLocalRef(view.classID);
}

TEST_F(JniBackendTest, WorksFromAThreadNotYetAttached) {
    JniBackend backend(vm_, "org/pemo/");
    bool found = false;
    std::thread worker([&] {
        JniMethodInfo info;
        // A JNIEnv belongs to one thread, so the backend has to attach this worker and use the
        // worker's own environment, not the one of the thread that made the backend.
        found = backend.getStaticMethodInfo(info, "HostActivity", "trackEvent", "(I)V");
        if (found) {
            info.env->CallStaticVoidMethodInt(info.classID, info.methodID, 7);
            info.env->DeleteLocalRef(info.classID);
        }
        // A native thread attached to the VM must detach before it ends. This comes last because
        // the class reference above is local to the thread and is released through the attachment.
        vm_->DetachCurrentThread();
    });
    worker.join();
    EXPECT_TRUE(found);
    // join() has completed, so both found and the Java list can be read here without a race.
    EXPECT_EQ(recorded(backend.env()), "trackEvent 7");
}

}  // namespace
#endif  // PEMO_HAVE_JNI
