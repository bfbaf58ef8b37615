// Program entry: start-up, the application object's run, shut-down. A command-line run ends with
// the status of its outcome (0 success, 1 an item failed, 2 the run could not start).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UCmdLineProcessor.h"
#include "app/UMarrowtab.h"
#include "app/base/UErrors.h"
#include "app/base/UFolders.h"
#include "app/base/UPlatform.h"
#ifndef MARROWTAB_NO_WINDOWS
#include "ui/main/UMainForm.h"
#include "ui/main/UWindowClasses.h"
#include "ui/main/UWindowHooks.h"
#endif

namespace {

constexpr const char* kNoDisplay = "marrowtab: no display: run with session=FILE for the command line, or see --help\n";

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: the restart replaces this process.
    mt::RestartWithHugePageHeap(argv);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Marrowtab %s\n", mt::ProgramVersion().c_str());
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(mt::CommandLineUsage(mt::TApp::ApplicationNameOf(argv[0])).c_str(), stdout);
        return 0;
    }
    // "--open FILE" (the desktop's way of opening a file with us) starts the window mode with it;
    // any other argument, a lone session file included, is a command-line run.
    const bool open = argc >= 2 && argc <= 3 && std::strcmp(argv[1], "--open") == 0;
    const bool windowMode = argc == 1 || open;
#ifdef MARROWTAB_NO_WINDOWS
    if (windowMode) {
        std::fputs("marrowtab: this build has no windows: run with session=FILE, or see --help\n", stderr);
        return 2;
    }
#endif
    // The window mode needs a display; say so rather than let the window framework abort.
    if (windowMode && !HasDisplay()) {
        std::fputs(kNoDisplay, stderr);
        return 2;
    }
    mt::SetProcessArguments(windowMode ? 1 : argc, argv);
    mt::InitializeUnits();
#ifndef MARROWTAB_NO_WINDOWS
    // Before the application object: its services create window classes by name.
    mt::ui::RegisterWindowClasses();
    mt::SetAppHooks(mt::ui::WindowAppHooks());
    // A display that cannot be reached (a stale DISPLAY) ends like none at all.
    mt::ui::SetNoDisplayMessage(kNoDisplay);
    if (open && argc == 3) mt::ui::SetFileToOpen(argv[2]);
#endif
    int status = 0;
    try {
        mt::TMarrowtab& app = mt::TMarrowtab::Instance();
        app.Run();
        if (app.IsCommandLineMode()) {
            status = app.ExitCode();
            if (status != 0) std::fprintf(stderr, "marrowtab: %s\n", app.FailureText().c_str());
        }
    } catch (const mt::EAbort&) {
        // Start-up was abandoned; its reason has been reported.
        status = windowMode ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marrowtab: %s\n", e.what());
        status = 2;
    }
    mt::TApp::FreeInstance();
    mt::FinalizeUnits();
    return status;
}
