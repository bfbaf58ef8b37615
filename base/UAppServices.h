#pragma once
// What the layers below the application object may ask of it: the window services (hooks the
// executable fills, so the core never loads a window library), whether the window mode runs, the
// application's exception hook and its error memory. The application object sets these; until it
// does, the answers are those of a command-line run.
#include <functional>
#include <string>

namespace mt {

class TMemoryLogAppender;

struct TAppHooks {
    std::function<void()> runGUI;                             // runs the main window until it closes
    std::function<void(const std::string&)> showErrorReport;  // the error report dialog
    std::function<void()> startUpdateCheck;                   // the background update check
    std::function<void(const std::string&)> showMessage;      // an error message box
    std::function<void()> processMessages;                    // lets the windows repaint and take clicks
};
void SetAppHooks(TAppHooks hooks);
const TAppHooks& AppHooks();

// Whether the window mode runs.
bool IsGUIRunning();
void SetGUIRunning(bool running);

// The application-wide exception hook; without one the message is logged at error level.
void HandleApplicationException(const std::string& message);
void SetApplicationExceptionHandler(std::function<void(const std::string&)> handler);

// Error-level messages since it was last cleared; only while the window mode runs (else null).
TMemoryLogAppender* ErrorMemoryLog();
void SetErrorMemoryLog(TMemoryLogAppender* memory);

// An error for the user: a message box in the window mode, an error-level log line otherwise.
void ShowErrorMessage(const std::string& message);

}  // namespace mt
