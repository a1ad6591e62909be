#include "engine/platform/Application.h"

#include <cstdlib>

#include "engine/director/Director.h"

namespace engine {

namespace {
Application* g_app = nullptr;
std::string g_language;
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setAnimationInterval(float interval) {
    Director::getInstance()->setAnimationInterval(interval);
}

void Application::setDeviceLanguage(const std::string& code) { g_language = code; }

LanguageType Application::languageFromCode(const std::string& raw) {
    std::string code = raw.substr(0, 2);
    for (auto& c : code) c = char(std::tolower((unsigned char)c));
    struct { const char* code; LanguageType lang; } table[] = {
        {"en", LanguageType::ENGLISH}, {"zh", LanguageType::CHINESE}, {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN}, {"de", LanguageType::GERMAN}, {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH}, {"ru", LanguageType::RUSSIAN}, {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE}, {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC}, {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
        {"tr", LanguageType::TURKISH}, {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
        {"bg", LanguageType::BULGARIAN},
    };
    for (auto& e : table)
        if (code == e.code) return e.lang;
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() const {
    if (!g_language.empty()) return languageFromCode(g_language);
    const char* env = std::getenv("LC_ALL");
    if (!env || !*env) env = std::getenv("LANG");
    return languageFromCode(env ? env : "en");
}

}  // namespace engine
