#include "app/UCmdLineProcessor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/UDBConvertApp.h"
#include "app/UTerminalProgress.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/UUniSqlExecutor.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/USourceOptions.h"

namespace mt {

namespace fs = std::filesystem;

// The run's log file. Lines are held until the run knows that the file is none of the files it
// reads or writes, then written as they come. A line that cannot be written is not raised where
// it happens (any code may log); the first failure is kept and ends the run at the next check.
class TRunLogAppender : public TLogAppender {
public:
    explicit TRunLogAppender(std::string fileName) : fileName_(std::move(fileName)) {}
    void Append(const std::string& text) override {
        // Without a logfile argument the name is empty and lines are dropped here.
        if (fileName_.empty() || discarded_) return;
        const std::string line = LogLine(text);
        if (holding_) {
            held_ += line;
            return;
        }
        try {
            AppendLogText(fileName_, line);
        } catch (const EInOutError& e) {
            // Keeps the first failure, which CheckLog later raises; later lines are still
            // attempted.
            if (failure_.empty()) failure_ = EInOutError(e.errorCode, fileName_, "write log file").what();
        }
    }
    void Release() {
        if (!holding_ || discarded_) return;
        // Holding ends before the write, so a second call returns at once and, if the write
        // throws, later lines go straight to the file instead of piling up.
        holding_ = false;
        std::string lines;
        lines.swap(held_);
        try {
            AppendLogText(fileName_, lines);
        } catch (const EInOutError& e) {
            throw EInOutError(e.errorCode, fileName_, "write log file");
        }
    }
    void Discard() {
        // Final: both Append and Release return early from now on, so a later OpenLog cannot bring
        // the file back.
        discarded_ = true;
        held_.clear();
    }
    const std::string& Failure() const { return failure_; }

private:
    std::string fileName_;
    std::string held_;
    bool holding_ = true;
    bool discarded_ = false;
    std::string failure_;
};

bool IsSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty() || IsStandardErrorLog(a) || IsStandardErrorLog(b)) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path pa = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path pb = fs::weakly_canonical(b, ec);
    return !ec && pa == pb;
}

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> args) : args_(std::move(args)) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    // The logger keeps a raw pointer to the appender, so it is removed before the appender is
    // freed. log_ is still null when Execute returned early for want of arguments.
    if (log_ && appender_) log_->RemoveAppender(appender_.get());
}

namespace {

// The SQL script arguments, each with the database it runs on, in the order they are looked for.
constexpr std::pair<const char*, const char*> kSqlArguments[] = {
    {"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};

constexpr const char* kNothingToRun = "nothing to run: give session=, workspace= or sql=; see marrowtab --help";

// A logon value: its name (lower case) holds "database" or "server".
bool IsLogonArgument(const std::string& name) {
    return name.find("database") != std::string::npos || name.find("server") != std::string::npos;
}

}  // namespace

TCmdLineArgs ReadCommandLine(std::vector<std::string> args, const std::vector<std::string>& sessionExtensions) {
    static const char* const kKnown[] = {"logfile",  "session",       "workspace",     "sqlite_password",
                                         "password", "password_file", "sqlite_unicode"};
    TCmdLineArgs out;
    bool sessionGiven = false;
    for (const auto& a : args)
        if (SameText(Trim(TextBefore(a, "=")), "session") && a.find('=') != std::string::npos) sessionGiven = true;
    auto unknown = [&](const std::string& name, const std::string& why) {
        out.warnings.push_back("unknown argument '" + name + "' ignored" + why);
    };
    for (auto& a : args) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) {
            const std::string ext = fs::path(a).extension().string();
            const bool sessionName =
                std::find(sessionExtensions.begin(), sessionExtensions.end(), ext) != sessionExtensions.end();
            if (sessionName && sessionGiven) {
                out.error = "one session file a run; use a workspace for several";
                continue;
            }
            std::error_code ec;
            if (sessionName && fs::is_regular_file(ExpandHomePath(a), ec)) {
                a = "session=" + a;
                sessionGiven = true;
                continue;
            }
            const bool otherCase = !ext.empty() && std::any_of(sessionExtensions.begin(), sessionExtensions.end(),
                                                               [&](const std::string& e) { return SameText(e, ext); });
            unknown(a, sessionName ? " (no such session file)"
                       : otherCase ? " (session file extensions are lower case)"
                                   : "");
            continue;
        }
        const std::string name = LowerCase(Trim(a.substr(0, eq)));
        const bool known =
            IsLogonArgument(name) ||
            std::any_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return name == k; }) ||
            std::any_of(std::begin(kSqlArguments), std::end(kSqlArguments),
                        [&](const auto& k) { return name == k.first; });
        if (!known) unknown(Trim(a.substr(0, eq)), "");
    }
    out.args = std::move(args);
    return out;
}

// The first argument with the name wins, compared without regard to case. The value is what
// follows the first "=", trimmed, so "sql = a=b.sql" gives "a=b.sql". A missing argument and an
// empty value both return "".
std::string TCmdLineProcessor::Param(const std::string& name) const {
    for (const auto& a : args_) {
        const auto eq = a.find('=');
        if (eq != std::string::npos && SameText(Trim(a.substr(0, eq)), name)) return Trim(a.substr(eq + 1));
    }
    return {};
}

bool TCmdLineProcessor::HasParam(const std::string& name) const {
    return std::any_of(args_.begin(), args_.end(), [&](const std::string& a) {
        const auto eq = a.find('=');
        return eq != std::string::npos && SameText(Trim(a.substr(0, eq)), name);
    });
}

std::string TCmdLineProcessor::PathParam(const std::string& name) const { return ExpandHomePath(Param(name)); }

void TCmdLineProcessor::Fail(int code, const std::string& text) {
    // A more severe code replaces the outcome, while an equal or lower one leaves it alone. After
    // code 1, a second 1 keeps the first text and a 2 takes over; code 0 changes nothing.
    if (code > exitCode_) {
        exitCode_ = code;
        failure_ = text;
    }
}

void TCmdLineProcessor::LogFailure(int code, const std::string& text) {
    log_->Error(text);
    Fail(code, text);
}

bool TCmdLineProcessor::LogFileIs(const std::string& file, const std::string& what) {
    if (!IsSameFile(logFile_, file)) return false;
    // Discarded before failing, so lines already held never reach a file that the run reads or
    // writes.
    appender_->Discard();
    Fail(ceNotStarted, "the log file " + logFile_ + " is " + what + "; it is not written");
    return true;
}

void TCmdLineProcessor::OpenLog() { appender_->Release(); }

void TCmdLineProcessor::CheckLog() const {
    if (!appender_->Failure().empty()) throw Exception(appender_->Failure());
}

bool TCmdLineProcessor::RunGiven() const {
    for (const char* name : {"session", "workspace"})
        if (!Param(name).empty()) return true;
    return std::any_of(std::begin(kSqlArguments), std::end(kSqlArguments),
                       [&](const auto& k) { return !Param(k.first).empty(); });
}

bool TCmdLineProcessor::Execute() {
    if (args_.empty()) return false;
    InstallTerminationCleanup();
    TCmdLineArgs read =
        ReadCommandLine(std::move(args_),
                        sessionObjectFactory ? sessionObjectFactory->SessionExtensions() : std::vector<std::string>{});
    args_ = std::move(read.args);
    const bool runGiven = RunGiven();
    for (const auto& w : read.warnings) std::fprintf(stderr, "marrowtab: %s\n", w.c_str());
    logFile_ = PathParam("logfile");
    appender_ = std::make_unique<TRunLogAppender>(logFile_);
    appender_->SetInfoLevel();
    log_ = &TLog::GetLogger("cmdline");
    log_->AddAppender(appender_.get());
    bool ran = false;
    // Every failure ends here, with an exit status and a reason.
    try {
        if (!read.error.empty()) {
            LogFailure(ceNotStarted, read.error);
        } else {
            ran = Dispatch();
        }
        // The log keeps the logon's own line; the user is told what is missing.
        if (!runGiven && exitCode_ != ceOk) failure_ = kNothingToRun;
        OpenLog();
        CheckLog();
    } catch (const std::exception& e) {
        log_->Error(e.what());
        exitCode_ = ceNotStarted;
        failure_ = e.what();
        try {
            OpenLog();
        } catch (const std::exception&) {
            // The log itself failed: its failure is the reason already.
        }
    }
    return ran;
}

bool TDBConvertCmdLineProcessor::Dispatch() {
    session_ = PathParam("session");
    workspace_ = PathParam("workspace");
    for (const auto& [name, kind] : kSqlArguments) {
        if (LogFileIs(PathParam(name), "the SQL script")) return false;
    }
    if (LogFileIs(session_, "the session file") || LogFileIs(workspace_, "the workspace file")) return false;
    // An export only reads: its connection refuses to write and leaves the database's files as
    // they were. A script (run when no session is given) may write.
    if (sourceDB && (!workspace_.empty() || !session_.empty())) sourceDB->GetConnection().readOnly = true;
    if (!Logon()) return false;
    if (sourceDB) databaseFile_ = sourceDB->GetConnection().database;
    if (LogFileIs(databaseFile_, "the database")) return false;
    if (!workspace_.empty()) {
        RunWorkspace();
        return true;
    }
    if (!session_.empty()) {
        const TCmdRunResult r = RunSession(session_);
        Fail(r.code, r.failure);
        return true;
    }
    for (const auto& [name, kind] : kSqlArguments) {
        sqlFile_ = PathParam(name);
        if (!sqlFile_.empty()) {
            sqlKind_ = kind;
            RunSqlFile();
            return true;
        }
    }
    Fail(ceNotStarted, kNothingToRun);
    return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!sourceDB && !targetDB) return true;
    bool cmdLogon = false;
    for (const auto& a : args_) {
        const std::string name = LowerCase(TextBefore(a, "="));
        if (IsLogonArgument(name)) cmdLogon = true;
    }
    std::error_code ec;
    // A missing session file is reported as such, not as the logon it cannot give.
    if (workspace_.empty() && !session_.empty() && !fs::exists(session_, ec)) {
        LogFailure(ceNotStarted, "session file: " + session_ + " not exists.");
        return false;
    }
    // The password from elsewhere than the logon values: a password file, then the environment;
    // a password argument of a command-line logon comes first. It replaces a saved one.
    std::optional<std::string> password;
    const bool passwordArgument = cmdLogon && (HasParam("sqlite_password") || HasParam("password"));
    const std::string passwordFile = PathParam("password_file");
    if (!passwordArgument && !passwordFile.empty()) {
        try {
            password = ReadPrivateFirstLine(passwordFile, "password file");
        } catch (const std::exception& e) {
            LogFailure(ceNotStarted, e.what());
            return false;
        }
    } else if (const char* fromEnvironment = std::getenv("MARROWTAB_PASSWORD");
               !passwordArgument && fromEnvironment && *fromEnvironment) {
        password = fromEnvironment;
    }
    auto logon = [&](TDBObjectFactory* db, const char* section, const char* failure) {
        try {
            if (cmdLogon) return db->GetLogon().LogonFromCmdLine(args_, password);
            if (!session_.empty() && fs::exists(session_, ec) && TMyIniFile(session_).SectionExists(section))
                return db->GetLogon().LogonFromIni(session_, section, password);
            LogFailure(ceNotStarted, failure);
            return false;
        } catch (const std::exception& e) {
            LogFailure(ceNotStarted, e.what());
            return false;
        }
    };
    if (sourceDB && !logon(sourceDB, "SourceDB", "Can not logon Source DB, no cmd params, no ini values."))
        return false;
    if (targetDB && targetDB != sourceDB &&
        !logon(targetDB, "TargetDB", "Can not logon Target DB, no cmd params, no ini values."))
        return false;
    return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    std::error_code ec;
    if (!fs::exists(workspace_, ec)) {
        LogFailure(ceNotStarted, "workspace file: " + workspace_ + " not exists.");
        return;
    }
    log_->Info(workspace_);
    std::ifstream in(workspace_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CRLF file on the line, where it would become
        // part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    int failedLines = 0;
    std::string first, stop;
    // A line naming no session that can run is logged and the next line runs; a session that
    // fails to run ends the workspace there. Failed items of a session that ran do not.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string fileName = ExpandHomePath(lines[i]);
        const TCmdRunResult r = RunSession(fileName);
        // Raises when the log could not be written, which leaves the loop and ends the run with
        // status 2 before the next session starts.
        CheckLog();
        if (r.code == ceOk) continue;
        if (++failedLines == 1) first = r.failure;
        // Code 2 has two meanings here. If the file is no session that can run, the loop goes on;
        // if it is one, the session itself was refused or could not run, and the workspace stops.
        if (r.code == ceNotStarted && IsSessionToRun(fileName)) {
            if (i + 1 < lines.size()) stop = "; the sessions after " + fileName + " did not run";
            break;
        }
    }
    if (failedLines > 0)
        Fail(ceItemsFailed, "workspace " + workspace_ + ": " + first +
                                (failedLines > 1 ? ", and " + std::to_string(failedLines - 1) + " more" : "") + stop);
}

bool TDBConvertCmdLineProcessor::IsSessionToRun(const std::string& fileName) const {
    std::error_code ec;
    return fs::is_regular_file(fileName, ec) && sessionObjectFactory && sessionObjectFactory->IsSessionFile(fileName);
}

TCmdRunResult TDBConvertCmdLineProcessor::RunSession(const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) {
        const std::string text = "session file: " + fileName + " not exists.";
        log_->Error(text);
        return {ceNotStarted, text};
    }
    log_->Info(fileName);
    if (!IsSessionToRun(fileName)) {
        const std::string text = "invalid session file: " + fileName;
        log_->Error(text);
        return {ceNotStarted, text};
    }
    // Repeated for each session because the files named in a workspace are not known when Dispatch
    // makes its own comparison.
    if (IsSameFile(logFile_, fileName)) {
        const std::string text = "the log file " + logFile_ + " is the session file; it is not written";
        appender_->Discard();
        return {ceNotStarted, text};
    }
    // The handler decides when the log opens or is discarded, through these two callbacks. On a
    // workspace's later sessions the open call does nothing, as the log is already open.
    return TConvertSessionCmdHandler(*sessionObjectFactory, databaseFile_, logFile_)
        .Run(fileName, {[this] { OpenLog(); }, [this] { appender_->Discard(); }});
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* db = nullptr;
    // "source" and "dest" each insist on their own database, while "check" takes the source and
    // falls back to the target.
    if (sqlKind_ == "source") db = sourceDB;
    else if (sqlKind_ == "check") db = sourceDB ? sourceDB : targetDB;
    else db = targetDB;
    if (!db) {
        LogFailure(ceNotStarted, "can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return;
    }
    // Opened before the script runs, so an unwritable log raises here and the database is left
    // untouched.
    OpenLog();
    log_->Info("start execute sql.");
    try {
        const auto text = ReadFileBytes(sqlFile_);
        if (!text) throw EInOutError(ENOENT, sqlFile_, "read");
        // The log gets the text as returned by MaskSqlKeys, while the executor gets the script
        // unchanged. Error texts below are masked too, since they may quote the script.
        log_->Info(MaskSqlKeys(*text));
        db->GetSqlExecutor().Execute(*text);
    } catch (const std::exception& e) {
        log_->Error("exception: " + MaskSqlKeys(e.what()));
        // Status 1 and not 2, because the logon had succeeded and the script was under way; an
        // unreadable script file also ends up here.
        Fail(ceItemsFailed, "sql script failed: " + MaskSqlKeys(e.what()));
    }
    log_->Info("end execute sql.");
}

TCmdRunResult TConvertSessionCmdHandler::Run(const std::string& sessionFile, const TLogControl& runLog) {
    TLogger& log = TLog::GetLogger("cmdline");
    // A query's statement may be part of the text.
    auto refuse = [&](const std::string& reason) {
        const std::string text = MaskSqlKeys(reason);
        log.Error(text);
        return TCmdRunResult{ceNotStarted, "session " + sessionFile + ": " + text};
    };
    std::unique_ptr<TConvertSession> session;
    try {
        session = factory_.NewSessionFromFile(sessionFile);
    } catch (const std::exception& e) {
        return refuse(std::string("could not run: ") + e.what());
    }
    if (session->ItemCount() == 0) return refuse("nothing to export: the session selects no table");
    std::vector<std::string> destinations;
    try {
        destinations = session->DestinationFiles();
    } catch (const std::exception& e) {
        return refuse(std::string("could not run: ") + e.what());
    }
    // Files the export must never touch, checked before anything is written.
    for (const auto& dest : destinations) {
        if (IsSameFile(dest, databaseFile_)) return refuse("the destination " + dest + " is the source database");
        if (IsSameFile(dest, sessionFile)) return refuse("the destination " + dest + " is the session file");
        if (IsSameFile(dest, logFile_)) {
            runLog.discard();
            return refuse("the destination " + dest + " is the log file");
        }
        std::error_code ec;
        if (fs::is_directory(dest, ec))
            return refuse("cannot write " + dest + ": " + EInOutError::SystemErrorText(EISDIR));
        // A device, FIFO or socket is never replaced, and no lock file is made beside it.
        const auto type = fs::status(dest, ec).type();
        if (type == fs::file_type::character || type == fs::file_type::block || type == fs::file_type::fifo ||
            type == fs::file_type::socket)
            return refuse("cannot write " + dest + ": destination is not a regular file");
        if (IsReadOnlyFile(dest)) return refuse("cannot write " + dest + ": destination is read-only");
    }
    runLog.open();
    // One run at a time writes a destination, from reading it to saving it.
    std::vector<std::unique_ptr<TFileLock>> locks;
    try {
        for (const auto& dest : destinations) {
            const fs::path folder = fs::path(dest).parent_path();
            std::error_code ec;
            if (!folder.empty()) fs::create_directories(folder, ec);
            locks.push_back(std::make_unique<TFileLock>(dest, kDestinationLockWait));
        }
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    std::unique_ptr<TLogConvertOutputer> outputer;
    // A log on standard error is the progress already.
    if (TTerminalProgressOutputer::StandardErrorIsTerminal() && !IsStandardErrorLog(logFile_)) {
        TConvertSession* current = session.get();
        outputer = std::make_unique<TTerminalProgressOutputer>(stderr, [current] {
            const TSourceOptions* source = current->SourceSet().CurrentSourceOptions();
            return source ? source->ItemName() : std::string();
        });
        outputer->logFileName = logFile_;
    } else {
        outputer = factory_.NewLogOutputer(sessionFile, logFile_);
    }
    auto executor = factory_.NewExecutor();
    factory_.Context().convertTypeOptions = &session->TypeOptions();
    struct Reset {
        TConvertContext& context;
        ~Reset() { context.convertTypeOptions = nullptr; }
    } reset{factory_.Context()};
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    if (!executor->Execute())
        return {ceNotStarted, "session " + sessionFile + ": could not run: " + executor->RunFailure()};
    const auto& details = executor->FailureDetails();
    if (details.empty()) return {};
    std::string text = "session " + sessionFile + ": " + details.front();
    if (details.size() > 1) text += ", and " + std::to_string(details.size() - 1) + " more";
    return {ceItemsFailed, text};
}

TInfoRequest InfoRequestOf(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") return TInfoRequest::help;
        if (a == "--version" || a == "-V") return TInfoRequest::version;
    }
    return TInfoRequest::none;
}

bool MayRunAnExport(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) return !a.empty() && a.front() != '-';
        const std::string name = LowerCase(Trim(a.substr(0, eq)));
        return (name == "session" || name == "workspace") && !Trim(a.substr(eq + 1)).empty();
    });
}

std::string CommandLineUsage(const std::string& programName) {
    // Every line within 80 columns; the man pages hold the rest.
    return "Usage: " + programName + " name=value ...\n" + "       " + programName + " SESSIONFILE [name=value ...]\n" +
           "       " + programName +
           " --open FILE\n"
           "Runs Marrowtab without windows. Arguments:\n"
           "  session=FILE          run a session file (.uld, .ulq, .uls, .ula); its\n"
           "                        SourceDB section logs on; a lone SESSIONFILE argument\n"
           "                        does the same\n"
           "  workspace=FILE        run the session files named in FILE, one per line, until\n"
           "                        one fails to run; a workspace logs on from the command\n"
           "                        line only: give database=FILE with it\n"
           "  source_sql=FILE       run an SQL script on the database (sql=FILE as well)\n"
           "  logfile=FILE          write the run's log to FILE; - is standard error\n"
           "  sqlite_database=FILE  log on to this SQLite file (database=FILE as well)\n"
           "  sqlite_password=TEXT  its password, when it is encrypted (password=TEXT as\n"
           "                        well); other users can see it in the process list\n"
           "  password_file=FILE    read the password from the first line of FILE, which\n"
           "                        only its owner may read (chmod 600)\n"
           "  sqlite_unicode=BOOL   text handling flag of the connection\n"
           "The password is taken from, in this order: a password argument (with\n"
           "database=), password_file=, the environment variable MARROWTAB_PASSWORD, the\n"
           "session's SourceDB.\n"
           "A file name starting with ~/ is in the home folder. On a terminal each item\n"
           "shows a progress line on standard error. Without arguments the main window\n"
           "opens; --open FILE opens it with FILE: a session file's wizard at its summary,\n"
           "or a database in the logon dialog (the desktop opens files this way).\n"
           "-h or --help shows this text, -V or --version the version, wherever they\n"
           "stand; nothing else runs then.\n"
           "Exit status: 0 all ran and every item succeeded; 1 an item failed or was only\n"
           "partly converted, or a script failed; 2 the run could not start.\n"
           "See man marrowtab for the whole command line (environment, files, signals,\n"
           "examples) and man marrowtab-session for the session files.\n";
}

}  // namespace mt
