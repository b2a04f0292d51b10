// The collector's entry point: options, the Qt application, the profile and the
// prompts, then the application object.
#include "app/Options.h"
#include "app/WabrinApp.h"
#include "platform/QtPrompts.h"
#include "platform/SettingsProfile.h"
#include "platform/Signals.h"
#include "platform/TextLocale.h"

#include <QApplication>
#include <QHashFunctions>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace wabrin;
    IgnoreFileSizeSignal();
    // --help and --version answer without a display.
    const std::vector<std::string> raw(argv + 1, argv + argc);
    const auto has = [&raw](const char* option) {
        return std::find(raw.begin(), raw.end(), option) != raw.end();
    };
    if (has("--help") || has("-h")) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (has("--version")) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }

    // Qt takes its own options (-platform, -style, ...) out of the arguments first.
    // Qt's PDF writer orders fonts by hash; a fixed seed keeps exported reports identical.
    QHashSeed::setDeterministicGlobalSeed();
    QApplication application(argc, argv);
    KeepNumbersAndMessagesInTheCLocale();
    const AppOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.strError.empty()) {
        std::fprintf(stderr, "wabrin: %s\n%s", options.strError.c_str(), UsageText().c_str());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Wabrin"));
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    CSettingsProfile profile; // the user's stored settings
    CProfileScope profileScope(profile);
    CQtPrompts prompts;
    CPromptsScope promptsScope(prompts);

    CWabrinApp app(options);
    if (!app.InitInstance())
        return 1;
    const int result = QApplication::exec();
    app.ExitInstance();
    return result;
}
