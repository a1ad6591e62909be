/*
 * Gives the platform what it needs to start the game: a native entry that creates the application,
 * and the names and signatures of the activity's methods. The native entry also hands GrownUps two
 * callbacks, which reach the menu and the gate.
 */
#include "app/GameApp.h"
#include "engine/base/log.h"
#include "engine/platform/Platform.h"
#include "frame/GrownUps.h"
#include "frame/Management.h"
#include "hubs/index_page.h"
#include "hubs/popup_gate.h"

namespace {

bool parentsPageDown() {
    index_page* menu = index_page::sharedindex_page();
    return menu && menu->isParentsOpen;
}

void openParentsGate(int index) {
    // The index is set before the gate is shown; when no gate can be created the request is
    // dropped.
    if (popup_gate* gate = popup_gate::create()) {
        gate->setIndex(index);
        gate->show();
    }
}

// Native initialisation: the engine calls it before it asks for the GL context attributes.
void nativeAppInit() {
    engine::androidLogPrint(engine::ANDROID_LOG_DEBUG, "main", "nativeAppInit: creating the application");
    // The check keeps a repeated call in the same process from creating a second application.
    if (!engine::Application::getInstance()) new GameApp();  // registers itself; lives for the run
    GrownUps links;
    links.pageDown = &parentsPageDown;
    links.gate = &openParentsGate;
    GrownUps::provide(links);
}

}  // namespace

engine::GameEntry GameApp::entry() {
    // JNI signatures for no argument, one int and one String, each returning void; they must match
    // the Java methods exactly.
    const char* const none = "()V";
    const char* const integer = "(I)V";
    const char* const text = "(Ljava/lang/String;)V";
    engine::GameEntry e;
    e.nativeAppInit = &nativeAppInit;
    e.activityClass = Management::kActivityClass;
    e.activityMethods = {
        {"openfacebook", none},     {"openreview", none},     {"openrecompanyapp", none},
        {"openhome", none},         {"openmoreApps", none},   {"trackView", none},
        {"trackEvent", integer},    {"savegallery", text},    {"moreapps", integer},
        {"crosspromotion", integer}, {"openShop", integer},   {"addPanelToView", none},
        {"hidePanelToView", none},  {"addFlexiPointToView", none}, {"opentarvo", none},
    };
    return e;
}
