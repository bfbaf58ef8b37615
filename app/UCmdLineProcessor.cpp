#include "app/UCmdLineProcessor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/UDBConvertApp.h"
#include "app/UErrors.h"
#include "app/UFolders.h"
#include "app/UMyIniFile.h"
#include "app/UPlatform.h"
#include "app/UStrUtils.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

namespace fs = std::filesystem;

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> args) : args_(std::move(args)) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (log_ && appender_) log_->RemoveAppender(appender_.get());
}

std::string TCmdLineProcessor::Param(const std::string& name) const {
    for (const auto& a : args_) {
        const auto eq = a.find('=');
        if (eq != std::string::npos && SameText(Trim(a.substr(0, eq)), name)) return Trim(a.substr(eq + 1));
    }
    return {};
}

void TCmdLineProcessor::Fail(int code, const std::string& text) {
    if (code > exitCode_) {
        exitCode_ = code;
        failure_ = text;
    }
}

bool TCmdLineProcessor::Execute() {
    if (args_.empty()) return false;
    logFile_ = Param("logfile");
    appender_ = std::make_unique<TFileLogAppender>(logFile_);
    appender_->SetInfoLevel();
    log_ = &TLog::GetLogger("cmdline");
    log_->AddAppender(appender_.get());
    try {
        return Dispatch();
    } catch (const std::exception& e) {
        log_->Error(e.what());
        Fail(ceNotStarted, e.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::Dispatch() {
    session_ = Param("session");
    if (!Logon()) return false;
    workspace_ = Param("workspace");
    if (!workspace_.empty()) {
        RunWorkspace();
        return true;
    }
    if (!session_.empty()) {
        RunSession(session_);
        return true;
    }
    const std::pair<const char*, const char*> kinds[] = {{"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& [name, kind] : kinds) {
        sqlFile_ = Param(name);
        if (!sqlFile_.empty()) {
            sqlKind_ = kind;
            RunSqlFile();
            return true;
        }
    }
    Fail(ceNotStarted, "nothing to run: give session=, workspace= or sql=");
    return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!sourceDB && !targetDB) return true;
    bool cmdLogon = false;
    for (const auto& a : args_) {
        const std::string name = LowerCase(TextBefore(a, "="));
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos) cmdLogon = true;
    }
    auto logon = [&](TDBObjectFactory* db, const char* section, const char* failure) {
        try {
            std::error_code ec;
            if (cmdLogon) return db->GetLogon().LogonFromCmdLine(args_);
            if (!session_.empty() && fs::exists(session_, ec) && TMyIniFile(session_).SectionExists(section))
                return db->GetLogon().LogonFromIni(session_, section);
            log_->Error(failure);
            Fail(ceNotStarted, failure);
            return false;
        } catch (const std::exception& e) {
            log_->Error(e.what());
            Fail(ceNotStarted, e.what());
            return false;
        }
    };
    if (sourceDB && !logon(sourceDB, "SourceDB", "Can not logon Source DB, no cmd params, no ini values.")) return false;
    if (targetDB && targetDB != sourceDB &&
        !logon(targetDB, "TargetDB", "Can not logon Target DB, no cmd params, no ini values."))
        return false;
    return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    std::error_code ec;
    if (!fs::exists(workspace_, ec)) {
        const std::string text = "workspace file: " + workspace_ + " not exists.";
        log_->Error(text);
        Fail(ceNotStarted, text);
        return;
    }
    log_->Info(workspace_);
    std::ifstream in(workspace_);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!RunSession(line)) return;  // a failing session ends the run
    }
}

bool TDBConvertCmdLineProcessor::RunSession(const std::string& fileName) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) {
        const std::string text = "session file: " + fileName + " not exists.";
        log_->Error(text);
        Fail(ceNotStarted, text);
        return false;
    }
    log_->Info(fileName);
    if (!sessionObjectFactory || !sessionObjectFactory->IsSessionFile(fileName)) {
        const std::string text = "invalid session file: " + fileName;
        log_->Error(text);
        Fail(ceNotStarted, text);
        return false;
    }
    const int code = TConvertSessionCmdHandler(*sessionObjectFactory).Run(fileName, logFile_);
    if (code != ceOk)
        Fail(code, code == ceItemsFailed ? "session " + fileName + ": an item failed or was partly converted"
                                         : "session " + fileName + " could not run");
    return code != ceNotStarted;
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* db = nullptr;
    if (sqlKind_ == "source") db = sourceDB;
    else if (sqlKind_ == "check") db = sourceDB ? sourceDB : targetDB;
    else db = targetDB;
    if (!db) {
        const std::string text = "can not execute sql file, check your parameter sql/source_sql/dest_sql.";
        log_->Error(text);
        Fail(ceNotStarted, text);
        return;
    }
    log_->Info("start execute sql.");
    try {
        const auto text = ReadFileBytes(sqlFile_);
        if (!text) throw EInOutError(ENOENT);
        log_->Info(*text);
        db->GetSqlExecutor().Execute(*text);
    } catch (const std::exception& e) {
        log_->Error(std::string("exception: ") + e.what());
        Fail(ceItemsFailed, std::string("sql script failed: ") + e.what());
    }
    log_->Info("end execute sql.");
}

int TConvertSessionCmdHandler::Run(const std::string& sessionFile, const std::string& logFile) {
    std::unique_ptr<TConvertSession> session;
    try {
        session = factory_.NewSessionFromFile(sessionFile);
    } catch (const std::exception& e) {
        TLog::GetLogger("cmdline").Error(e.what());
        return ceNotStarted;
    }
    auto outputer = factory_.NewLogOutputer(sessionFile, logFile);
    auto executor = factory_.NewExecutor();
    GlobalStore().convertTypeOptions = &session->TypeOptions();
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    const bool ok = executor->Execute();
    GlobalStore().convertTypeOptions = nullptr;
    if (!ok) return ceNotStarted;
    return executor->FailedItems() > 0 ? ceItemsFailed : ceOk;
}

std::string CommandLineUsage(const std::string& programName) {
    return "Usage: " + programName + " name=value ...\n"
           "Runs Marrowtab without windows. Arguments:\n"
           "  session=FILE         run a session file (.uld, .ulq, .uls, .ula); its SourceDB section logs on\n"
           "  workspace=FILE       run every session file named in FILE, one per line\n"
           "  source_sql=FILE      run an SQL script on the database (sql=FILE does the same)\n"
           "  logfile=FILE         write the run's log to FILE\n"
           "  sqlite_database=FILE log on to this SQLite file (database=FILE as well)\n"
           "  sqlite_password=TEXT its password, when it is encrypted (password=TEXT as well)\n"
           "  sqlite_unicode=BOOL  text handling flag of the connection\n"
           "Without arguments the main window opens. --help shows this text, --version the version.\n"
           "Exit status: 0 all ran and every item succeeded; 1 an item failed or was only partly\n"
           "converted, or a script failed; 2 the run could not start.\n";
}

}  // namespace mt
