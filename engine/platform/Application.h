#pragma once
#include <string>

namespace engine {

enum class LanguageType {
    ENGLISH, CHINESE, FRENCH, ITALIAN, GERMAN, SPANISH, DUTCH, RUSSIAN, KOREAN, JAPANESE,
    HUNGARIAN, PORTUGUESE, ARABIC, NORWEGIAN, POLISH, TURKISH, UKRAINIAN, ROMANIAN, BULGARIAN
};

// The game's application object; the platform drives its steps.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval);
    virtual void initGLContextAttrs() {}

    // The device language: from setDeviceLanguage, else the environment (LANG).
    LanguageType getCurrentLanguage() const;
    static void setDeviceLanguage(const std::string& code);  // "en", "ko", "zh", ... ("" = environment)
    static LanguageType languageFromCode(const std::string& code);
    // Whether languageFromCode knows the code (an unknown one reads as English).
    static bool knowsLanguageCode(const std::string& code);
};

}  // namespace engine
