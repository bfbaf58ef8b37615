#include "base/UAppServices.h"

#include "base/ULog.h"

namespace mt {

namespace {
struct TAppServices {
    TAppHooks hooks;
    bool guiRunning = false;
    std::function<void(const std::string&)> exceptionHandler;
    TMemoryLogAppender* errorMemory = nullptr;
};
TAppServices& Services() {
    static TAppServices services;
    return services;
}
}  // namespace

void SetAppHooks(TAppHooks hooks) { Services().hooks = std::move(hooks); }
const TAppHooks& AppHooks() { return Services().hooks; }

bool IsGUIRunning() { return Services().guiRunning; }
void SetGUIRunning(bool running) { Services().guiRunning = running; }

void HandleApplicationException(const std::string& message) {
    if (Services().exceptionHandler) Services().exceptionHandler(message);
    else TLog::Global().Error(message);
}

void SetApplicationExceptionHandler(std::function<void(const std::string&)> handler) {
    Services().exceptionHandler = std::move(handler);
}

TMemoryLogAppender* ErrorMemoryLog() { return Services().errorMemory; }
void SetErrorMemoryLog(TMemoryLogAppender* memory) { Services().errorMemory = memory; }

void ShowErrorMessage(const std::string& message) {
    if (IsGUIRunning() && AppHooks().showMessage) AppHooks().showMessage(message);
    else TLog::Global().Error(message);
}

}  // namespace mt
