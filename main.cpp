// Program entry: start-up, the application object's run, shut-down. The exit status is 0.
#include "app/UApp.h"
#include "app/UAppStartup.h"
#include "app/UErrors.h"
#include "app/UMarrowtab.h"
#include "ui/main/UMainForm.h"

int main(int argc, char** argv) {
    mt::SetProcessArguments(argc, argv);
    mt::InitializeUnits();
    mt::TAppHooks hooks;
    hooks.runGUI = [] { mt::ui::RunMainWindow(); };
    mt::SetAppHooks(std::move(hooks));
    try {
        mt::TMarrowtab::Instance().Run();
    } catch (const mt::EAbort&) {
        // Start-up was abandoned; its reason has been reported.
    }
    mt::TApp::FreeInstance();
    mt::FinalizeUnits();
    return 0;
}
