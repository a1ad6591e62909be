/*
 * Keeps the current application and the device language for a run, and turns language codes into
 * LanguageType values. Both live in the current EngineContext's state, so they go with that
 * context. An application registers itself on construction, and that state deletes it at the end.
 * A language query takes the code set by setDeviceLanguage() first and falls back on the process
 * environment; both go through the same table lookup.
 */
#include "engine/platform/Application.h"

#include <cstdlib>

#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"

namespace engine {

namespace {
// The run's application (the game's, made by its native entry) and the device language.
struct AppState {
    Application* app = nullptr;
    std::string language;
    ~AppState() { delete app; }  // its destructor clears `app`
};

AppState& appState() { return EngineContext::current().state<AppState>(); }
}  // namespace

Application::Application() { appState().app = this; }

Application::~Application() {
    // A newer application may have taken the slot; destroying an older one must leave that entry
    // alone.
    if (appState().app == this) appState().app = nullptr;
}

Application* Application::getInstance() { return appState().app; }

void Application::setAnimationInterval(float interval) {
    Director::getInstance()->setAnimationInterval(interval);
}

void Application::setDeviceLanguage(const std::string& code) { appState().language = code; }

namespace {
struct LanguageCode {
    const char* code;
    LanguageType lang;
};

// The entry of the code's first two letters (any case), or null.
const LanguageCode* findLanguage(const std::string& raw) {
    // Two letters are enough for locale names: "zh_TW.UTF-8" becomes "zh". Shorter input, such as
    // the "C" locale or an empty string, is taken whole and matches no entry.
    std::string code = raw.substr(0, 2);
    for (auto& c : code) c = char(std::tolower((unsigned char)c));
    // Static, because callers receive a pointer into it.
    static const LanguageCode table[] = {
        {"en", LanguageType::ENGLISH}, {"zh", LanguageType::CHINESE}, {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN}, {"de", LanguageType::GERMAN}, {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH}, {"ru", LanguageType::RUSSIAN}, {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE}, {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC}, {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
        {"tr", LanguageType::TURKISH}, {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
        {"bg", LanguageType::BULGARIAN},
    };
    for (auto& e : table)
        if (code == e.code) return &e;
    return nullptr;
}
}  // namespace

LanguageType Application::languageFromCode(const std::string& raw) {
    const LanguageCode* e = findLanguage(raw);
    return e ? e->lang : LanguageType::ENGLISH;
}

bool Application::knowsLanguageCode(const std::string& code) { return findLanguage(code) != nullptr; }

LanguageType Application::getCurrentLanguage() const {
    if (!appState().language.empty()) return languageFromCode(appState().language);
    const char* env = std::getenv("LC_ALL");
    // An LC_ALL that is set but empty counts as unset, so LANG decides.
    if (!env || !*env) env = std::getenv("LANG");
    return languageFromCode(env ? env : "en");
}

}  // namespace engine
