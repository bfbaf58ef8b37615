#include "app/UApp.h"

#include <filesystem>

#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/UPlatform.h"

namespace mt {

std::unique_ptr<TApp> TApp::instance_;

namespace {
struct ProcessArgs {
    std::string program;
    std::vector<std::string> args;
};
ProcessArgs& Args() {
    static ProcessArgs a;
    return a;
}
}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    SetProcessArguments(argc > 0 ? argv[0] : "", std::move(args));
}

void SetProcessArguments(std::string programPath, std::vector<std::string> args) {
    Args() = {std::move(programPath), std::move(args)};
}

const std::vector<std::string>& ProcessArguments() { return Args().args; }
const std::string& ProcessProgramPath() { return Args().program; }

TApp::~TApp() {
    // The handler set in InitApp captures this object, so it is replaced by an empty one before
    // the object is gone.
    SetApplicationExceptionHandler({});
    SetErrorMemoryLog(nullptr);
    SetGUIRunning(false);
}

TApp& TApp::Instance() {
    if (!instance_) throw Exception("TApp not create.");
    return *instance_;
}

void TApp::FreeInstance() {
    if (!instance_) return;
    // Shutdown runs while instance_ is still set, so services being freed can still reach the
    // application object through Current().
    instance_->Shutdown();
    instance_.reset();
}

std::string TApp::ApplicationNameOf(const std::string& programPath) {
    std::string name = std::filesystem::path(programPath).filename().string();
    // Removes the first ".exe" wherever it stands: "tool.exe" gives "tool" and "a.exe.bak" gives
    // "a.bak".
    const auto pos = name.find(".exe");
    if (pos != std::string::npos) name.erase(pos, 4);
    return name;
}

void TApp::InitApp() {
    std::string program = ProcessProgramPath();
    if (program.empty()) program = GetExecutablePath();
    applicationName_ = ApplicationNameOf(program);
    SetApplicationExceptionHandler([this](const std::string& message) { HandleException(message); });
}

bool TApp::IsCommandLineMode() const { return !ProcessArguments().empty(); }

void TApp::Run() {
    TLog::Global().Debug("Start " + applicationName_);
    if (IsCommandLineMode()) {
        try {
            RunCommandLine();
        } catch (const std::exception& e) {
            // Nothing that escapes a command-line run passes for success.
            TLog::Global().Debug(e.what());
            exitCode_ = 2;
            failureText_ = e.what();
        }
        return;
    }
    if (AppHooks().startUpdateCheck) AppHooks().startUpdateCheck();
    windowMode_ = true;
    SetGUIRunning(true);
    exceptionLog_ = std::make_unique<TFileLogAppender>(GetExceptionLogFile(applicationName_));
    exceptionLog_->SetErrorLevel();
    errorMemory_ = std::make_unique<TMemoryLogAppender>(1024);
    errorMemory_->SetErrorLevel();
    TLog::Global().AddAppender(exceptionLog_.get());
    TLog::Global().AddAppender(errorMemory_.get());
    SetErrorMemoryLog(errorMemory_.get());
    // Runs when RunGUI returns or throws. The log holds raw pointers to both appenders, so they
    // are detached before they are freed.
    struct Detach {
        TApp& app;
        ~Detach() {
            SetErrorMemoryLog(nullptr);
            TLog::Global().RemoveAppender(app.exceptionLog_.get());
            TLog::Global().RemoveAppender(app.errorMemory_.get());
            app.exceptionLog_.reset();
            app.errorMemory_.reset();
        }
    } detach{*this};
    RunGUI();
}

std::string TApp::GetSystemInfo() const {
    return GetOSDescription() + "\r\nSystem Language: " + GetLocaleLanguageName() +
           "\r\nSystem Decimal Separator: " + GetLocaleDecimalSeparator();
}

void TApp::HandleException(const std::string& message) {
    // Logged first, so the error memory already holds this message when the report is shown; it is
    // cleared afterwards so the next report starts empty.
    TLog::Global().Error(message);
    if (windowMode_ && AppHooks().showErrorReport) AppHooks().showErrorReport(message);
    if (errorMemory_) errorMemory_->Clear();
}

}  // namespace mt
