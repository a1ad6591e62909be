/*
 * Checks what the Management singleton sends over the Java bridge, using a desktop host that
 * records each call as a line of text. A table pairs operations with the exact lines they must
 * produce, in order. Further tests take Java methods away from the host to see which calls still
 * go out, and release the singleton to see that its fields start over. The count of live local
 * references is checked along the way, since native code that leaves them behind can fill the JNI
 * table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/bridge/JniHelper.h"
#include "frame/Management.h"
#include "harness/GameHarness.h"

using Lines = std::vector<std::string>;

namespace {

// A platform with its desktop host but no game running.
GameHarness::Options bare() {
    GameHarness::Options o;
    o.launch = false;
    return o;
}

// Fetched at each use and not kept, because releaseManagement() ends the instance a stored pointer
// would refer to.
Management* mgmt() { return Management::sharedManagement(); }

}  // namespace

TEST(FrameManagement, EachOperationCallsItsActivityMethod) {
    struct Case {
        const char* what;
        std::function<void()> call;
        // A line holds the Java method's name, its JNI signature and its argument, if there is
        // one: "trackEvent (I)V 203" is a void method that takes an int and got 203. For
        // crosspromotion the event is the argument plus 20000, so 7 gives 20007 and 102 gives
        // 20102.
        Lines bridge;
        // Null means that the operation must log nothing at all.
        const char* logLine;
    } cases[] = {
        {"openCompanyFace", [] { mgmt()->openCompanyFace(); }, {"trackEvent (I)V 203", "openfacebook ()V"}, nullptr},
        {"openReview", [] { mgmt()->openReview(); }, {"trackEvent (I)V 201", "openreview ()V"},
         "Management::openReview() android"},
        {"openCompanyApp", [] { mgmt()->openCompanyApp(); }, {"trackEvent (I)V 202", "openrecompanyapp ()V"},
         "Management::openCompanyApp() android"},
        {"openCompanyHome", [] { mgmt()->openCompanyHome(); }, {"trackEvent (I)V 200", "openhome ()V"},
         "Management::openCompanyHome() android"},
        {"openmoreAppsAndroid", [] { mgmt()->openmoreAppsAndroid(); }, {"openmoreApps ()V"}, nullptr},
        {"sendAnalysisEventAndroidStart", [] { mgmt()->sendAnalysisEventAndroidStart(); }, {"trackView ()V"}, nullptr},
        {"sendAnalysisEvent", [] { mgmt()->sendAnalysisEvent(11); }, {"trackEvent (I)V 11"}, nullptr},
        {"saveGallery", [] { mgmt()->saveGallery("/tmp/pemo-tests/vorlin_0202611301000.png"); },
         {"savegallery (Ljava/lang/String;)V /tmp/pemo-tests/vorlin_0202611301000.png"}, nullptr},
        {"moreApps", [] { mgmt()->moreApps(3); }, {"trackEvent (I)V 1000", "moreapps (I)V 3"}, nullptr},
        {"crosspromotion", [] { mgmt()->crosspromotion(7); }, {"trackEvent (I)V 20007", "crosspromotion (I)V 7"}, nullptr},
        {"crosspromotion banner", [] { mgmt()->crosspromotion(102); },
         {"trackEvent (I)V 20102", "crosspromotion (I)V 102"}, nullptr},
        {"openShop", [] { mgmt()->openShop(4); }, {"openShop (I)V 4"}, nullptr},
        {"initKidoz", [] { mgmt()->initKidoz(); }, {"addPanelToView ()V"}, nullptr},
        {"showKidoz", [] { mgmt()->showKidoz(); }, {"addPanelToView ()V"}, nullptr},
        {"hideKidoz", [] { mgmt()->hideKidoz(); }, {"hidePanelToView ()V"}, nullptr},
        {"showKidozBanner", [] { mgmt()->showKidozBanner(); }, {"addFlexiPointToView ()V"}, nullptr},
        {"openTarvo", [] { mgmt()->openTarvo(); }, {"trackEvent (I)V 888", "opentarvo ()V"}, nullptr},
    };
    GameHarness h(bare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One harness serves the whole table, so the lines of the previous case have to go first.
        h.clearRecords();
        c.call();
        // Whole lists are compared, so an extra call or a swapped order fails as surely as a
        // missing one.
        EXPECT_EQ(h.bridgeLines(), c.bridge);
        EXPECT_EQ(h.logLines(), c.logLine ? Lines{c.logLine} : Lines{});
        EXPECT_EQ(h.host()->liveLocalRefs(), 0);  // class refs and the Java string released
    }
}

TEST(FrameManagement, AnalyticsGoOutBeforeTheLookupEvenWhenTheMethodIsMissing) {
    GameHarness h(bare());
    h.host()->removeMethod("openreview");
    mgmt()->openReview();
    // The event was sent although the activity method could not be found, and no line appears for
    // the missing method.
    EXPECT_EQ(h.bridgeLines(), Lines{"trackEvent (I)V 201"});
    EXPECT_TRUE(h.logged("Management::openReview() android"));

    // an activity without analytics: the links still work
    h.clearRecords();
    // Removals add up within one host: openreview is still missing here. With trackEvent gone too,
    // sendAnalysisEvent(5) leaves no line, and the other two leave just their own.
    h.host()->removeMethod("trackEvent");
    mgmt()->openCompanyHome();
    mgmt()->crosspromotion(7);
    mgmt()->sendAnalysisEvent(5);
    EXPECT_EQ(h.bridgeLines(), (Lines{"openhome ()V", "crosspromotion (I)V 7"}));
    EXPECT_EQ(h.host()->liveLocalRefs(), 0);

    h.host()->removeMethod("savegallery");
    mgmt()->saveGallery("/tmp/x.png");
    // The path of a failed lookup must give its references back as well.
    EXPECT_EQ(h.host()->liveLocalRefs(), 0);
}

TEST(FrameManagement, ReleaseStartsTheNextSingletonFromTheInitialValues) {
    Management* m = mgmt();
    EXPECT_EQ(mgmt(), m);
    // The fields written here get values unlike their initial ones, such as 4 where a new instance
    // has 1, so anything carried over would show.
    for (int& f : m->pickedFood) f = 9;
    m->isFirstMenuVisit = false;
    m->cakePoint = m->cakeBase = m->cakeCream = m->cakeTop = 4;
    m->hasCake = true;
    m->isHistoryVoicePlayed = true;
    m->promoCount = 12;
    Management::releaseManagement();
    Management::releaseManagement();  // a second release is harmless

    // Judged by its values and not by its address, since a new object may be placed where the old
    // one was. The old pointer m is not used after the release.
    Management* fresh = mgmt();
    EXPECT_EQ(fresh->loadingPopup, nullptr);
    for (int f : fresh->pickedFood) EXPECT_EQ(f, 0);
    EXPECT_TRUE(fresh->isFirstMenuVisit);
    EXPECT_EQ(fresh->cakePoint, 1);
    EXPECT_EQ(fresh->cakeBase, 1);
    EXPECT_EQ(fresh->cakeCream, 1);
    EXPECT_EQ(fresh->cakeTop, 1);
    EXPECT_FALSE(fresh->hasCake);
    EXPECT_FALSE(fresh->isHistoryVoicePlayed);
    EXPECT_EQ(fresh->promoCount, 0);
    // Leaves no instance behind for the tests that run later in the same process.
    Management::releaseManagement();
}
