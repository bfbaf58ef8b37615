#pragma once
// The application object: one per process. It chooses the run mode once, sets up the logs of that
// mode and hands control to the command-line run or to the window loop. Services that need the
// window framework reach the core through TAppHooks, which the executable fills, so the core and
// the command-line mode never load a window library.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/UAppServices.h"
#include "base/ULog.h"

namespace mt {

// The process's arguments (without the program path) and program path, as main received them.
void SetProcessArguments(int argc, const char* const* argv);
void SetProcessArguments(std::string programPath, std::vector<std::string> args);
const std::vector<std::string>& ProcessArguments();
const std::string& ProcessProgramPath();

class TApp {
public:
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;
    virtual ~TApp();

    // The application object; raises "TApp not create." when there is none.
    static TApp& Instance();
    static TApp* Current() { return instance_.get(); }
    // Shuts the services down in their order and frees the application object.
    static void FreeInstance();

    // File name of the program without folder, first ".exe" removed.
    static std::string ApplicationNameOf(const std::string& programPath);
    const std::string& ApplicationName() const { return applicationName_; }

    virtual bool IsCommandLineMode() const;
    virtual void Run();
    virtual bool RunCommandLine() { return false; }
    virtual void RunGUI() = 0;
    virtual std::string GetSystemInfo() const;

    // The application-wide exception hook.
    void HandleException(const std::string& message);
    bool IsWindowMode() const { return windowMode_; }
    // Outcome of the command-line run: the exit status and, when it is not 0, what failed.
    int ExitCode() const { return exitCode_; }
    const std::string& FailureText() const { return failureText_; }
    // Error-level messages since it was last cleared; only while the window mode runs.
    TMemoryLogAppender* ErrorMemory() const { return errorMemory_.get(); }

protected:
    TApp() = default;
    // Steps common to every application object before its services are built.
    void InitApp();
    static void Publish(std::unique_ptr<TApp> app) { instance_ = std::move(app); }
    virtual void Shutdown() {}

    int exitCode_ = 0;
    std::string failureText_;

private:
    static std::unique_ptr<TApp> instance_;
    std::string applicationName_;
    std::unique_ptr<TFileLogAppender> exceptionLog_;
    std::unique_ptr<TMemoryLogAppender> errorMemory_;
    bool windowMode_ = false;
};

}  // namespace mt
