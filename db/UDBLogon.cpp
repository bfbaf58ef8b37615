/*
 * Opens, checks and closes one database connection, with settings from an ini file, the command
 * line or a dialog. The constructor creates the connection, provider and logon option for the
 * database type, and the logon methods share them together with one SSH tunnel. The ini and
 * command line routes load the option, let a given password override it, apply it to connection
 * and tunnel, then open and call AfterConnect. A failure to open there is raised with the database
 * name added, whereas EnsureConnected shows its error.
 */
#include "db/UDBLogon.h"

#include "base/UAppServices.h"
#include "base/UErrors.h"
#include "base/ULog.h"
#include "db/UDBHelper.h"
#include "db/UDBLogonFormIntf.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USQLiteUniProvider.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt {

namespace {
// Maps the type name to the spelling used in the provider's class name: "Mysql" leads to
// "MySQLUniProvider.TMySQLUniProvider". An unlisted type is used as it is.
std::string ProviderClassTypeOf(const std::string& dbType) {
    if (dbType == "Postgres") return "PostgreSQL";
    if (dbType == "Mysql") return "MySQL";
    if (dbType == "MsSql") return "SQLServer";
    if (dbType == "Sqlite") return "SQLite";
    if (dbType == "Dbf") return "DBF";
    return dbType;
}
}  // namespace

TDBLogon::TDBLogon(const std::string& dbType) : dbType_(dbType) {
    connection_ = TDBObjectFactory::CreateConnection(dbType);
    const std::string p = ProviderClassTypeOf(dbType);
    provider_ = TClassRegistry::Create<TUniProvider>(p + "UniProvider.T" + p + "UniProvider", "TComponent");
    option_ = TDBObjectFactory::CreateLogonOption(dbType);
    option_->PrepareConnection(*connection_);
}

TDBLogon::~TDBLogon() = default;

void TDBLogon::OpenConnection() { OpenWithPassword(*connection_, connection_->password); }

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section,
                            const std::optional<std::string>& password) {
    option_->LoadFromIni(fileName, section);
    if (password) option_->password = *password;
    option_->ApplyToConnectionAndTunnel(*connection_, tunnel_);
    if (option_->useSSH) {
        try {
            // The order matters: the tunnel needs the real database port, which is replaced below
            // by the tunnel's local port once it has started.
            tunnel_.destPort = connection_->port;
            tunnel_.Start();
            connection_->server = "127.0.0.1";
            connection_->port = tunnel_.localPort;
        } catch (const std::exception& e) {
            throw Exception("Can not via ini login database " + connection_->database +
                            ". At SSH connect: " + e.what());
        }
    }
    try {
        OpenConnection();
    } catch (const std::exception& e) {
        throw Exception("Can not via ini login database " + connection_->database + ". " + e.what());
    }
    option_->AfterConnect(*connection_);
    return connection_->Connected();
}

bool TDBLogon::LogonFromCmdLine(const std::vector<std::string>& params, const std::optional<std::string>& password) {
    option_->LoadFromCmdLine(params);
    if (password) option_->password = *password;
    option_->ApplyToConnectionAndTunnel(*connection_, tunnel_);
    try {
        OpenConnection();
    } catch (const std::exception& e) {
        throw Exception("Can not via cmd login database " + connection_->database + ". " + e.what());
    }
    option_->AfterConnect(*connection_);
    return connection_->Connected();
}

bool TDBLogon::LogonWithDialog(const std::string& proposedDatabase) {
    // The form is created once and kept for later logons; the connection is handed over again each
    // time.
    if (!form_) {
        form_ = TDBObjectFactory::CreateLogonForm(dbType_);
        form_->SetTunnel(&tunnel_);
        form_->SetOption(option_.get());
    }
    form_->SetConnection(connection_.get());
    form_->SetFormUseMode(TFormUseMode::fumSingleLogon);
    if (!proposedDatabase.empty()) form_->ProposeDatabase(proposedDatabase);
    form_->ShowModal();
    option_->AfterConnect(*connection_);
    return connection_->Connected();
}

void TDBLogon::Logoff() {
    // The connection may run through the tunnel, so it is closed first.
    connection_->Close();
    tunnel_.Stop();
}

// A connection can look open after the other side has dropped it, so the helper's test statement,
// if there is one, is run as proof. If it throws, the connection is closed and opened again; an
// error in reopening is shown rather than raised, and the result is the state after that.
bool TDBLogon::EnsureConnected() {
    bool connected = connection_->Connected();
    try {
        const auto helper = TDBObjectFactory::CreateHelper(connection_->providerName);
        const std::string test = helper->GetConnectionTestSQL();
        if (!test.empty() && connected) {
            TSqliteQuery q(*connection_);
            q.Open(test);
        }
    } catch (const std::exception&) {
        connected = false;
    }
    if (connected) return true;
    try {
        connection_->Close();
        connection_->Open();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
    }
    return connection_->Connected();
}

std::string TDBLogon::GetConnectionName() const { return option_->GetConnectionName(*connection_); }

}  // namespace mt
