#include "engine/base/log.h"
#include "engine/platform/Platform.h"
#include "frame/GameApp.h"

namespace engine {

// Native initialisation: the engine calls it before it asks for the GL context attributes.
void nativeAppInit() {
    androidLogPrint(ANDROID_LOG_DEBUG, "main", "nativeAppInit: creating the application");
    if (!Application::getInstance()) new GameApp();  // registers itself; lives for the run
}

}  // namespace engine
