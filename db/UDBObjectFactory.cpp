#include "db/UDBObjectFactory.h"

#include "base/UClassRegistry.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonFormIntf.h"
#include "db/ULogonOption.h"
#include "db/USQLiteUniProvider.h"
#include "db/USqliteConnection.h"
#include "db/UTableCreator.h"
#include "db/UUniSqlExecutor.h"

namespace mt {

// The logon comes first because it owns the connection whose provider name selects the dictionary
// and to which dictionary and executor are attached.
TDBObjectFactory::TDBObjectFactory(const std::string& dbType) : dbType_(dbType) {
    logon_ = std::make_unique<TDBLogon>(dbType);
    dictionary_ = CreateDictionary(logon_->Connection().providerName);
    dictionary_->SetConnection(&logon_->Connection());
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(&logon_->Connection());
    executor_ = std::move(executor);
}

// Dictionary and executor were given the address of the logon's connection, so the logon must go
// last.
TDBObjectFactory::~TDBObjectFactory() {
    executor_.reset();
    dictionary_.reset();
    logon_.reset();
}

TSqliteConnection& TDBObjectFactory::GetConnection() const { return logon_->Connection(); }

// Finds a known word anywhere in the text, ignoring case: "PostgreSQL" gives "Postgres" and "SQL
// Server" gives "MsSql". Its own results map to themselves, so normalizing twice does no harm.
// Unknown types come back unchanged.
std::string TDBObjectFactory::NormalizeTypeName(const std::string& type) {
    const std::string t = LowerCase(type);
    if (t.find("postgres") != std::string::npos) return "Postgres";
    if (t.find("sql server") != std::string::npos) return "MsSql";
    if (t.find("mysql") != std::string::npos) return "Mysql";
    if (t.find("sqlite") != std::string::npos) return "Sqlite";
    if (t.find("dbf") != std::string::npos) return "DBF";
    return type;
}

// NormalizeTypeName must be able to read these names back, since helpers and dictionaries are
// created from the provider name: "Sqlite" becomes "SQLite" here and "Sqlite" again in
// QualifiedClassName.
std::string TDBObjectFactory::ProviderNameOf(const std::string& type) {
    const std::string n = NormalizeTypeName(type);
    if (n == "MsSql") return "SQL Server";
    if (n == "Mysql") return "MySQL";
    if (n == "Postgres") return "PostgreSQL";
    if (n == "Sqlite") return "SQLite";
    return n;
}

// Type "SQLite" with role "DBHelper" gives "USqliteDBHelper.TSqliteDBHelper".
std::string TDBObjectFactory::QualifiedClassName(const std::string& type, const std::string& role) {
    const std::string n = NormalizeTypeName(type);
    return "U" + n + role + ".T" + n + role;
}

// The connection is returned unopened, with only the provider name and the prompt setting filled
// in.
std::unique_ptr<TSqliteConnection> TDBObjectFactory::CreateConnection(const std::string& type) {
    auto connection = std::make_unique<TSqliteConnection>();
    connection->loginPrompt = false;
    connection->providerName = ProviderNameOf(type);
    return connection;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateHelper(const std::string& providerName) {
    return TClassRegistry::Create<TDBHelper>(QualifiedClassName(providerName, "DBHelper"));
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(const std::string& providerName) {
    return TClassRegistry::Create<TDBDictionary>(QualifiedClassName(providerName, "DBDictionary"));
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const std::string& type) {
    return TClassRegistry::Create<TTableCreator>(QualifiedClassName(type, "TableCreator"));
}

std::unique_ptr<TDBLogonFormIntf> TDBObjectFactory::CreateLogonForm(const std::string& type) {
    // The dialog's own name in the message: the interface is how the core sees it.
    return TClassRegistry::Create<TDBLogonFormIntf>(QualifiedClassName(type, "LogonForm"), "TComponent",
                                                    "TDBLogonForm");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const std::string& type) {
    return TClassRegistry::Create<TDBLogonOption>(QualifiedClassName(type, "DBLogonOption"));
}

// Must run before the first SQLite TDBLogon or TDBObjectFactory is built. The provider is spelled
// "SQLite" and the rest "Sqlite" because TDBLogon composes the provider's name itself, while the
// others go through QualifiedClassName. No logon form is registered here.
void RegisterSqliteDBClasses() {
    TClassRegistry::Register("SQLiteUniProvider.TSQLiteUniProvider",
                             [] { return std::make_unique<TSQLiteUniProvider>(); });
    TClassRegistry::Register("USqliteDBLogonOption.TSqliteDBLogonOption",
                             [] { return std::make_unique<TSqliteDBLogonOption>(); });
    TClassRegistry::Register("USqliteDBHelper.TSqliteDBHelper", [] { return std::make_unique<TSqliteDBHelper>(); });
    TClassRegistry::Register("USqliteDBDictionary.TSqliteDBDictionary",
                             [] { return std::make_unique<TSqliteDBDictionary>(); });
    TClassRegistry::Register("USqliteTableCreator.TSqliteTableCreator",
                             [] { return std::make_unique<TSqliteTableCreator>(); });
}

}  // namespace mt
