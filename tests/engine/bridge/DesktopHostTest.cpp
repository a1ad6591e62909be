/*
 * Exercises DesktopHost, a backend that records calls instead of making them, and JniHelper, the
 * static front that forwards to whichever backend is set. A lookup fills a JniMethodInfo with the
 * backend, a class reference and a method id, and the call then goes through info.env with those
 * two handles. Accepted calls land in the host's calls list, while rejected ones leave only a log
 * line. A successful lookup creates a local reference that the caller must delete, so many checks
 * follow liveLocalRefs() back to zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/bridge/JniHelper.h"

using engine::BridgeCall;
using engine::DesktopHost;
using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// The methods of the activity these tests stand up (the game hands over its own table).
const std::vector<engine::ActivityMethod> kMethods = {
    {"openfacebook", "()V"},   {"openreview", "()V"},      {"openrecompanyapp", "()V"},
    {"openhome", "()V"},       {"openmoreApps", "()V"},    {"trackView", "()V"},
    {"trackEvent", "(I)V"},    {"savegallery", "(Ljava/lang/String;)V"},
    {"moreapps", "(I)V"},      {"crosspromotion", "(I)V"}, {"openShop", "(I)V"},
    {"addPanelToView", "()V"}, {"hidePanelToView", "()V"}, {"addFlexiPointToView", "()V"},
    {"opentarvo", "()V"},
};

// Holds a host that knows kMethods and a copy of what the engine logs while a test runs. host_ is
// used directly in most tests, and JniHelper stays without a backend unless the test sets one.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so it must be removed in TearDown, before logs_ is destroyed
        // with the fixture. Otherwise a later log line would write into a dead vector.
        engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        // The backend is static state shared by the whole process, so it is cleared here to stop
        // one test's host from reaching the next.
        JniHelper::setBackend(nullptr);
        engine::setLogSink(nullptr);
    }
    // Looks a method up on the activity; the class ref is released by the caller.
    bool lookup(JniMethodInfo& info, const char* name, const char* sig) {
        return host_.getStaticMethodInfo(info, "HostActivity", name, sig);
    }
    DesktopHost host_{"HostActivity", kMethods};
    std::vector<std::string> logs_;
};

TEST_F(DesktopHostTest, KnowsTheMethodsItIsGivenWithTheirSignatures) {
    // A lookup adds exactly one live reference, the class. It is deleted inside the loop, so the
    // count goes 0, 1, 0 for each method and a leak shows up at the entry that caused it.
    for (const engine::ActivityMethod& m : kMethods) {
        SCOPED_TRACE(m.name);
        JniMethodInfo info;
        ASSERT_TRUE(lookup(info, m.name.c_str(), m.signature.c_str()));
        EXPECT_EQ(info.env, &host_);
        EXPECT_NE(info.classID, nullptr);
        EXPECT_NE(info.methodID, nullptr);
        EXPECT_EQ(host_.liveLocalRefs(), 1);
        info.env->DeleteLocalRef(info.classID);
        EXPECT_EQ(host_.liveLocalRefs(), 0);
    }
    JniMethodInfo info;
    // A default-constructed host has been given no methods, so a lookup that host_ would answer
    // fails here.
    DesktopHost empty;
    EXPECT_FALSE(empty.getStaticMethodInfo(info, "HostActivity", "trackView", "()V"));
    EXPECT_FALSE(empty.getStaticMethodInfo(info, "", "trackView", "()V"));
}

TEST_F(DesktopHostTest, MissesUnknownNamesSignaturesAndClasses) {
    const struct { const char* cls; const char* name; const char* sig; } misses[] = {
        {"HostActivity", "trackEvent", "()V"},                      // wrong signature
        {"HostActivity", "trackEvent", "(Ljava/lang/String;)V"},    // wrong signature
        {"HostActivity", "savegallery", "(I)V"},                    // wrong signature
        {"HostActivity", "trackevent", "(I)V"},                     // names are case-sensitive
        {"HostActivity", "openBrowser", "(Ljava/lang/String;)V"},   // not an activity method
        {"OtherActivity", "trackView", "()V"},                      // wrong class
        {"org/pemo/HostActivity", "trackView", "()V"},
    };
    // The info is declared afresh in each round, so a null classID shows that the miss wrote no
    // handle. With no reference created either, a caller has nothing to release after a failed
    // lookup.
    for (const auto& m : misses) {
        SCOPED_TRACE(std::string(m.cls) + "." + m.name + m.sig);
        JniMethodInfo info;
        EXPECT_FALSE(host_.getStaticMethodInfo(info, m.cls, m.name, m.sig));
        EXPECT_EQ(info.classID, nullptr);
        EXPECT_EQ(host_.liveLocalRefs(), 0);
    }
    JniMethodInfo info;
    // A null method name has to be an ordinary miss, returning false without being read as a
    // string.
    EXPECT_FALSE(host_.getStaticMethodInfo(info, "HostActivity", nullptr, "()V"));
}

TEST_F(DesktopHostTest, RecordsCallsWithTheirArguments) {
    std::vector<BridgeCall> observed;
    // The observer is told of the same calls that go into host_.calls. It captures a local by
    // reference while host_ is a member, so no call may go through the host once this body has
    // ended.
    host_.observer = [&](const BridgeCall& c) { observed.push_back(c); };

    JniMethodInfo view, event, gallery;
    ASSERT_TRUE(lookup(view, "trackView", "()V"));
    ASSERT_TRUE(lookup(event, "trackEvent", "(I)V"));
    ASSERT_TRUE(lookup(gallery, "savegallery", "(Ljava/lang/String;)V"));
    view.env->CallStaticVoidMethod(view.classID, view.methodID);
    // Integer arguments are recorded as decimal text, so 20101 is compared as "20101" and -3 keeps
    // its sign as "-3".
    event.env->CallStaticVoidMethodInt(event.classID, event.methodID, 20101);
    event.env->CallStaticVoidMethodInt(event.classID, event.methodID, -3);
    engine::JString path = gallery.env->NewStringUTF("/tmp/cake ü.png");
    // The record holds the text behind the string handle, not the handle itself. The non-ASCII
    // character checks that the bytes come through unchanged.
    gallery.env->CallStaticVoidMethodString(gallery.classID, gallery.methodID, path);

    ASSERT_EQ(host_.calls.size(), 4u);
    EXPECT_EQ(host_.calls[0].method, "trackView");
    EXPECT_EQ(host_.calls[0].signature, "()V");
    // hasArg tells a call without an argument apart from one whose argument happens to be empty
    // text.
    EXPECT_FALSE(host_.calls[0].hasArg);
    EXPECT_EQ(host_.calls[1].method, "trackEvent");
    EXPECT_TRUE(host_.calls[1].hasArg);
    EXPECT_EQ(host_.calls[1].arg, "20101");
    EXPECT_EQ(host_.calls[2].arg, "-3");
    EXPECT_EQ(host_.calls[3].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(host_.calls[3].arg, "/tmp/cake ü.png");
    ASSERT_EQ(observed.size(), 4u);
    EXPECT_EQ(observed[3].arg, "/tmp/cake ü.png");

    // The same method always has the same id.
    JniMethodInfo again;
    ASSERT_TRUE(lookup(again, "trackEvent", "(I)V"));
    EXPECT_EQ(again.methodID, event.methodID);
    // Two lookups share the method id but not the class reference. event.classID is still live
    // here, so the second handle must be a different one and needs its own release.
    EXPECT_NE(again.classID, event.classID);
}

TEST_F(DesktopHostTest, RejectsCallsThatDoNotFitTheLookup) {
    JniMethodInfo event, view;
    ASSERT_TRUE(lookup(event, "trackEvent", "(I)V"));
    ASSERT_TRUE(lookup(view, "trackView", "()V"));
    engine::JString s = host_.NewStringUTF("x");

    // Each of the five bad calls below must be dropped with exactly one log line, which is why
    // logs_ ends at 5 and calls stays empty. The order matters for the last: the class is valid
    // until DeleteLocalRef, so only the call after it fails for that reason.
    host_.CallStaticVoidMethod(event.classID, event.methodID);             // (I)V called without its int
    host_.CallStaticVoidMethodString(event.classID, event.methodID, s);   // (I)V called with a string
    host_.CallStaticVoidMethodInt(view.classID, reinterpret_cast<void*>(&logs_), 1);  // not a method id
    host_.CallStaticVoidMethodInt(s, event.methodID, 1);                  // a string is not a class
    host_.DeleteLocalRef(event.classID);
    host_.CallStaticVoidMethodInt(event.classID, event.methodID, 1);      // class already released
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(logs_.size(), 5u);
}

TEST_F(DesktopHostTest, RemovedMethodIsNotFoundUntilAddedBack) {
    // Removal goes by name alone, without a signature, and must leave the similarly named
    // hidePanelToView in place.
    host_.removeMethod("addPanelToView");
    JniMethodInfo info;
    EXPECT_FALSE(lookup(info, "addPanelToView", "()V"));
    EXPECT_TRUE(lookup(info, "hidePanelToView", "()V"));
    host_.DeleteLocalRef(info.classID);

    host_.addMethod("addPanelToView", "()V");
    // openBrowser is not in kMethods, so this shows that a brand new method can be added, not only
    // a removed one restored.
    host_.addMethod("openBrowser", "(Ljava/lang/String;)V");
    EXPECT_TRUE(lookup(info, "addPanelToView", "()V"));
    host_.DeleteLocalRef(info.classID);
    EXPECT_TRUE(lookup(info, "openBrowser", "(Ljava/lang/String;)V"));
    host_.DeleteLocalRef(info.classID);
    EXPECT_EQ(host_.liveLocalRefs(), 0);
}

TEST_F(DesktopHostTest, CountsLiveLocalRefs) {
    JniMethodInfo a, b;
    ASSERT_TRUE(lookup(a, "savegallery", "(Ljava/lang/String;)V"));
    ASSERT_TRUE(lookup(b, "trackView", "()V"));
    engine::JString s1 = host_.NewStringUTF("one");
    engine::JString s2 = host_.NewStringUTF("two");
    EXPECT_NE(s1, s2);
    // A null text gives a null handle and no reference, so the count below is 4: two classes from
    // the lookups and two strings.
    EXPECT_EQ(host_.NewStringUTF(nullptr), nullptr);
    EXPECT_EQ(host_.liveLocalRefs(), 4);

    host_.DeleteLocalRef(s1);
    host_.DeleteLocalRef(a.classID);
    // 4 - 2 = 2: what remains is b's class and s2.
    EXPECT_EQ(host_.liveLocalRefs(), 2);
    // Releasing twice, nullptr or a foreign pointer changes nothing.
    host_.DeleteLocalRef(s1);
    host_.DeleteLocalRef(nullptr);
    host_.DeleteLocalRef(&logs_);
    EXPECT_EQ(host_.liveLocalRefs(), 2);

    // A released string can no longer be passed; a live one can.
    JniMethodInfo c;
    // a's class was deleted above, so a new lookup is needed to get a live class. That way the
    // dead string is the only reason for the next call to be refused.
    ASSERT_TRUE(lookup(c, "savegallery", "(Ljava/lang/String;)V"));
    host_.CallStaticVoidMethodString(c.classID, c.methodID, s1);
    EXPECT_TRUE(host_.calls.empty());
    host_.CallStaticVoidMethodString(c.classID, c.methodID, s2);
    ASSERT_EQ(host_.calls.size(), 1u);
    EXPECT_EQ(host_.calls[0].arg, "two");
    host_.DeleteLocalRef(s2);
    host_.DeleteLocalRef(b.classID);
    host_.DeleteLocalRef(c.classID);
    EXPECT_EQ(host_.liveLocalRefs(), 0);
}

TEST_F(DesktopHostTest, HelperNeedsABackend) {
    JniMethodInfo info;
    // Clearing first makes the null check independent of whatever ran earlier in the process.
    JniHelper::setBackend(nullptr);
    EXPECT_EQ(JniHelper::backend(), nullptr);
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "HostActivity", "trackView", "()V"));

    // The test keeps its own shared_ptr, so it can read calls and liveLocalRefs() from the very
    // object the helper uses.
    auto host = std::make_shared<DesktopHost>("HostActivity", kMethods);
    JniHelper::setBackend(host);
    EXPECT_EQ(JniHelper::backend(), host.get());
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "HostActivity", "trackEvent", "(I)V"));
    info.env->CallStaticVoidMethodInt(info.classID, info.methodID, 100);
    info.env->DeleteLocalRef(info.classID);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].arg, "100");
    EXPECT_EQ(host->liveLocalRefs(), 0);
    // The helper passes misses through as well: trackEvent exists, but not with this signature.
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "HostActivity", "trackEvent", "()V"));
}

}  // namespace
