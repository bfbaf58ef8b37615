// Program entry: start-up, the application object's run, shut-down. A command-line run ends with
// the status of its outcome (0 success, 1 an item failed, 2 the run could not start).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UCmdLineProcessor.h"
#include "app/UMarrowtab.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UPlatform.h"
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
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version anywhere print and end; nothing runs.
    switch (mt::InfoRequestOf(args)) {
        case mt::TInfoRequest::version: std::printf("Marrowtab %s\n", mt::ProgramVersion().c_str()); return 0;
        case mt::TInfoRequest::help:
            std::fputs(mt::CommandLineUsage(mt::TApp::ApplicationNameOf(argv[0])).c_str(), stdout);
            return 0;
        case mt::TInfoRequest::none: break;
    }
    // "--open FILE" (the desktop's way of opening a file with us) starts the window mode with it;
    // any other argument, a lone session file included, is a command-line run.
    const bool open = argc >= 2 && argc <= 3 && std::strcmp(argv[1], "--open") == 0;
    const bool windowMode = argc == 1 || open;
    if (windowMode) {
#ifdef MARROWTAB_NO_WINDOWS
        std::fputs("marrowtab: this build has no windows: run with session=FILE, or see --help\n", stderr);
        return 2;
#endif
        // The window mode needs a display; say so rather than let the window framework abort.
        if (!HasDisplay()) {
            std::fputs(kNoDisplay, stderr);
            return 2;
        }
    }
    // Before anything else runs: the restart replaces this process. It costs a second start,
    // which only an export (from the windows or the command line) wins back.
    if (windowMode || mt::MayRunAnExport(args)) mt::RestartWithHugePageHeap(argv);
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
