// The desktop program: runs the game in a window, or headless with a 1/60 s clock.
#include <cstdio>
#include <string>
#include <vector>

#include "Monkey.h"
#include "Options.h"
#include "Runner.h"
#include "app/GameApp.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "tools/content/PackSizes.h"

// Exit status 2 means a bad command line or script; otherwise the status comes from the run
// itself. The game's entry and the picture sizes are registered first, before either kind of run
// can start.
int main(int argc, char** argv) {
    engine::Platform::setGame(GameApp::entry());
    engine::Platform::setPackSizes(&content::packPictureSizes);
    std::vector<std::string> args(argv + 1, argv + argc);
    Options opts;
    std::string error;
    if (!parseOptions(args, opts, error)) {
        fprintf(stderr, "pemo: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (opts.help) {
        fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (!opts.lang.empty() && !engine::Application::knowsLanguageCode(opts.lang))
        fprintf(stderr, "pemo: unknown language %s: the game falls back to English\n", opts.lang.c_str());
    // A soak takes over before the script is looked at, so --script is not read here when --monkey
    // is above 0.
    if (opts.monkeyEvents > 0) return runMonkey(opts);
    std::vector<ScriptStep> script;
    if (!opts.scriptFile.empty()) {
        std::string text;
        if (!readScriptFile(opts.scriptFile, text, error)) {
            fprintf(stderr, "pemo: %s\n", error.c_str());
            return 2;
        }
        // The run length goes in as well, so a drag or finger held past --seconds is refused
        // before the game starts.
        if (!parseScript(text, script, error, opts.seconds)) {
            fprintf(stderr, "pemo: %s: %s\n", opts.scriptFile.c_str(), error.c_str());
            return 2;
        }
    }
    // Without --script the list is empty, which makes a windowed run follow the wall clock.
    return runGame(opts, script);
}
