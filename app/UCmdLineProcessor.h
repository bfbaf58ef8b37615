#pragma once
// The command-line run: logs on, then runs one session file, a workspace of session files, or an
// SQL script, writing what it does into the run's log file. The exit status tells a scheduler the
// outcome: 0 everything ran and every item succeeded, 1 an item failed or was only partly
// converted (or a script failed), 2 the run could not start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ULog.h"

namespace mt {

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TConvertSessionObjectFactory;
class TRunLogAppender;

enum TCmdLineExit { ceOk = 0, ceItemsFailed = 1, ceNotStarted = 2 };

// The outcome of one session or workspace line: an exit status and, when it is not 0, why.
struct TCmdRunResult {
    int code = ceOk;
    std::string failure;
};

class TCmdLineProcessor {
public:
    explicit TCmdLineProcessor(std::vector<std::string> args);
    virtual ~TCmdLineProcessor();
    // Prepares the arguments and the log, then runs the dispatch; returns whether anything ran.
    bool Execute();
    int ExitCode() const { return exitCode_; }
    // One line naming the failure, for standard error ("" after a full success).
    const std::string& FailureText() const { return failure_; }

    TConvertSessionObjectFactory* sessionObjectFactory = nullptr;

protected:
    virtual bool Dispatch() = 0;
    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const;
    // A file name argument; "~/" at its start is the home folder.
    std::string PathParam(const std::string& name) const;
    void Fail(int code, const std::string& text);
    // Logs at error level and fails with the text.
    void LogFailure(int code, const std::string& text);
    // Refuses a log file that is one of the files the run reads or writes; nothing is written to it.
    bool LogFileIs(const std::string& file, const std::string& what);
    // Writes the lines held so far and every later one straight to the log file; raises when the
    // log cannot be written.
    void OpenLog();
    // Raises when a line could not be written to the log since it was opened.
    void CheckLog() const;

    std::vector<std::string> args_;
    std::string logFile_;
    TLogger* log_ = nullptr;
    std::unique_ptr<TRunLogAppender> appender_;
    int exitCode_ = ceOk;
    std::string failure_;

private:
    // Whether an argument names something to run (a session, a workspace, a script).
    bool RunGiven() const;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    using TCmdLineProcessor::TCmdLineProcessor;

    TDBObjectFactory* sourceDB = nullptr;
    TDBObjectFactory* targetDB = nullptr;
    TDBConvertObjectFactory* sourceConvert = nullptr;
    TDBConvertObjectFactory* targetConvert = nullptr;

protected:
    bool Dispatch() override;

private:
    bool Logon();
    void RunWorkspace();
    TCmdRunResult RunSession(const std::string& fileName);
    // The file exists and has a session file's extension.
    bool IsSessionToRun(const std::string& fileName) const;
    void RunSqlFile();

    std::string workspace_, session_, sqlFile_, sqlKind_;
    std::string databaseFile_;
};

// Runs one session file through the executor with a log outputer. Before anything is written it
// refuses a session that would write over the database, the session file or the log, or that has
// nothing to export; it holds a lock on each destination while the session runs.
class TConvertSessionCmdHandler {
public:
    TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory, std::string databaseFile, std::string logFile)
        : factory_(factory), databaseFile_(std::move(databaseFile)), logFile_(std::move(logFile)) {}
    // What the run does with its log: open it once the session may start, before anything is
    // written; discard it when the session would write over it.
    struct TLogControl {
        std::function<void()> open, discard;
    };
    // Code 0 when every item succeeded, 1 when one failed or was partly converted, 2 when the
    // session did not run.
    TCmdRunResult Run(const std::string& sessionFile, const TLogControl& log);

    // Seconds a run waits for another run to finish writing a destination.
    static constexpr int kDestinationLockWait = 5;

private:
    TConvertSessionObjectFactory& factory_;
    std::string databaseFile_;
    std::string logFile_;
};

// Whether two names denote one file (the same file reached by other names included).
bool IsSameFile(const std::string& a, const std::string& b);

// The arguments as the run reads them, and a warning for each one it will not use. A lone name of
// an existing session file (any argument without "=" whose extension is a session file's) becomes
// session=FILE; names the run does not know (logon values are names containing "database" or
// "server") are named in a warning and ignored.
// A second session file given alone is refused (error): a run takes one. Extensions are compared
// with case, as everywhere sessions are recognised; "X.ULD" is not a session file.
struct TCmdLineArgs {
    std::vector<std::string> args;
    std::vector<std::string> warnings;
    std::string error;
};
TCmdLineArgs ReadCommandLine(std::vector<std::string> args, const std::vector<std::string>& sessionExtensions);

// What the arguments ask for before any run: --help or -h, --version or -V, anywhere among them
// (the first of them counts). Such a run prints and ends; nothing else runs.
enum class TInfoRequest { none, help, version };
TInfoRequest InfoRequestOf(const std::vector<std::string>& args);

// Whether the arguments may run an export (session=, workspace=, or a lone name that may be a
// session file): only such a run is large enough to gain from restarting with a huge-page heap.
// Asked before anything is set up, so it looks at the arguments alone.
bool MayRunAnExport(const std::vector<std::string>& args);

// The text of --help.
std::string CommandLineUsage(const std::string& programName);

}  // namespace mt
