#pragma once
// The program's services for benchmarks that drive its windows (offscreen), once the
// QApplication exists: the units, the window classes, the application object and its hooks.
#include "app/UAppStartup.h"
#include "app/UMarrowtab.h"
#include "base/UPlatform.h"
#include "ui/main/UWindowClasses.h"
#include "ui/main/UWindowHooks.h"

namespace bench {

inline void StartWindowServices(const char* program) {
    mt::SetProcessArguments(program, {});
    mt::InitializeUnits();
    mt::ui::RegisterWindowClasses();
    mt::TMarrowtab::Instance();
    mt::SetAppHooks(mt::ui::WindowAppHooks());
}

}  // namespace bench
