/*
 * Passes the game's requests to static Java methods of the host activity over JNI and looks after
 * a single loading popup. Public calls for links, the shop, the ad panel and analytics end in
 * callActivity(), which finds the method by name and signature, calls it and frees the class
 * reference. Several of them report an analytics code before the action itself. The shared object
 * sits in a slot of the engine context and is built on first request.
 */
#include "frame/Management.h"

#include "engine/base/EngineContext.h"
#include "engine/base/log.h"
#include "frame/Analytics.h"
#include "frame/PopupLayer.h"
#include "frame/popup_loading.h"

using namespace engine;

namespace {
// The run's singleton: it goes with the engine context.
struct ManagementSlot {
    Management* instance = nullptr;
    ~ManagementSlot() { Management::releaseManagement(); }
};
}  // namespace

Management* Management::sharedManagement() {
    ManagementSlot& s = EngineContext::current().state<ManagementSlot>();
    if (!s.instance) s.instance = new Management();
    return s.instance;
}

void Management::releaseManagement() {
    // find() may give null, so a release before the first sharedManagement() just returns.
    ManagementSlot* s = EngineContext::current().find<ManagementSlot>();
    if (!s || !s->instance) return;
    delete s->instance;
    // Without this a second release, such as the slot's destructor after an explicit call, would
    // delete the same object again.
    s->instance = nullptr;
}

Management::~Management() = default;

bool Management::isPopupOpen() { return PopupLayer::isAnyOpen(); }

void Management::onEnter() { Node::onEnter(); }

void Management::onExit() { Node::onExit(); }

bool Management::lookupActivityMethod(JniMethodInfo& info, const char* method, const char* signature) {
    return JniHelper::getStaticMethodInfo(info, kActivityClass, method, signature);
}

void Management::callActivity(const char* method) {
    JniMethodInfo info;
    // "()V" is the JNI form of no arguments and a void result. When the lookup fails the request
    // is dropped and the caller is not told.
    if (!lookupActivityMethod(info, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    // A local reference otherwise lives until control returns to Java, so repeated calls from a
    // long native loop would fill the table.
    info.env->DeleteLocalRef(info.classID);
}

void Management::callActivity(const char* method, int arg) {
    JniMethodInfo info;
    if (!lookupActivityMethod(info, method, "(I)V")) return;
    info.env->CallStaticVoidMethodInt(info.classID, info.methodID, arg);
    info.env->DeleteLocalRef(info.classID);
}

void Management::openCompanyFace() {
    sendAnalysisEvent(analytics::kMakerFacebook);
    callActivity("openfacebook");
}

void Management::openReview() {
    sendAnalysisEvent(analytics::kMakerReview);
    log("Management::openReview() android");
    callActivity("openreview");
}

void Management::openCompanyApp() {
    sendAnalysisEvent(analytics::kMakerApps);
    log("Management::openCompanyApp() android");
    callActivity("openrecompanyapp");
}

void Management::openCompanyHome() {
    sendAnalysisEvent(analytics::kMakerHome);
    log("Management::openCompanyHome() android");
    callActivity("openhome");
}

void Management::openmoreAppsAndroid() { callActivity("openmoreApps"); }

void Management::sendAnalysisEventAndroidStart() { callActivity("trackView"); }

void Management::sendAnalysisEvent(int code) { callActivity("trackEvent", code); }

void Management::saveGallery(std::string path) {
    JniMethodInfo info;
    if (!lookupActivityMethod(info, "savegallery", "(Ljava/lang/String;)V")) return;
    // Java needs a string object of its own, which adds a second local reference to free below.
    JString jpath = info.env->NewStringUTF(path.c_str());
    info.env->CallStaticVoidMethodString(info.classID, info.methodID, jpath);
    info.env->DeleteLocalRef(jpath);
    info.env->DeleteLocalRef(info.classID);
}

void Management::moreApps(int n) {
    sendAnalysisEvent(analytics::kStorePage);
    callActivity("moreapps", n);
}

void Management::crosspromotion(int n) {
    // The report carries the item in its code, so n = 3 sends kPromotionItem + 3, while the
    // activity receives plain 3.
    sendAnalysisEvent(analytics::kPromotionItem + n);
    callActivity("crosspromotion", n);
}

void Management::openShop(int n) { callActivity("openShop", n); }

void Management::initKidoz() { callActivity("addPanelToView"); }

void Management::showKidoz() { callActivity("addPanelToView"); }

void Management::hideKidoz() { callActivity("hidePanelToView"); }

void Management::showKidozBanner() { callActivity("addFlexiPointToView"); }

void Management::openTarvo() {
    sendAnalysisEvent(analytics::kOtherProduct);
    callActivity("opentarvo");
}

void Management::showLoadingPopup(std::string) {
    log("Management::showLoadingPopup()");
    if (loadingPopup) return;
    // the popup clears this field itself when it leaves with its scene
    loadingPopup = popup_loading::create();
    // After a failed create() the field stays null, so a later call tries again.
    if (!loadingPopup) return;
    loadingPopup->setIndex(1);
    loadingPopup->show();
}

void Management::deleteLoadingPopup() {
    log("Management::deleteLoadingPopup()");
    if (!loadingPopup) return;
    popup_loading* popup = loadingPopup;
    // Emptied before dismiss(), so whatever runs during the dismissal already finds no loading
    // popup.
    loadingPopup = nullptr;
    popup->dismiss();
}
