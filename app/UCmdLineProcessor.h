#pragma once
// The command-line run: logs on, then runs one session file, a workspace of session files, or an
// SQL script, writing what it does into the run's log file. The exit status tells a scheduler the
// outcome: 0 everything ran and every item succeeded, 1 an item failed or was only partly
// converted (or a script failed), 2 the run could not start.
#include <memory>
#include <string>
#include <vector>

#include "app/ULog.h"

namespace mt {

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TConvertSessionObjectFactory;

enum TCmdLineExit { ceOk = 0, ceItemsFailed = 1, ceNotStarted = 2 };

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
    void Fail(int code, const std::string& text);

    std::vector<std::string> args_;
    std::string logFile_;
    TLogger* log_ = nullptr;
    std::unique_ptr<TFileLogAppender> appender_;
    int exitCode_ = ceOk;
    std::string failure_;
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
    bool RunSession(const std::string& fileName);
    void RunSqlFile();

    std::string workspace_, session_, sqlFile_, sqlKind_;
};

// Runs one session file through the executor with a log outputer.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : factory_(factory) {}
    // Returns 0 when every item succeeded, 1 when one failed or was partly converted, 2 when the
    // session did not run.
    int Run(const std::string& sessionFile, const std::string& logFile);

private:
    TConvertSessionObjectFactory& factory_;
};

// The text of --help.
std::string CommandLineUsage(const std::string& programName);

}  // namespace mt
