#pragma once
// Registers every window-side class the core creates by name (logon dialog, wizards, pages, UI
// packages, controllers). Called once at start-up before the application object is built.
namespace mt::ui {

void RegisterWindowClasses();

}  // namespace mt::ui
