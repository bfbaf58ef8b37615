#pragma once
// One per database type: the logon object with its connection, the dictionary and the SQL
// executor, and the class-level creators of the per-type classes, found by qualified name
// "U" + type + role + ".T" + type + role.
#include <memory>
#include <string>

namespace mt {

class TSqliteConnection;
class TDBLogon;
class TDBDictionary;
class TDBHelper;
class TDBLogonFormIntf;
class TDBLogonOption;
class TSqlExecutor;
class TTableCreator;

class TDBObjectFactory {
public:
    explicit TDBObjectFactory(const std::string& dbType);
    virtual ~TDBObjectFactory();

    virtual std::string GetDBType() const { return dbType_; }
    virtual TDBDictionary& GetDictionary() const { return *dictionary_; }
    virtual TDBLogon& GetLogon() const { return *logon_; }
    virtual TSqlExecutor& GetSqlExecutor() const { return *executor_; }
    TSqliteConnection& GetConnection() const;

    // The type part of the class names: "Postgres", "MsSql", "Mysql", "Sqlite", "DBF" or the type.
    static std::string NormalizeTypeName(const std::string& type);
    // The provider name of a new connection ("SQLite" for "Sqlite").
    static std::string ProviderNameOf(const std::string& type);
    static std::string QualifiedClassName(const std::string& type, const std::string& role);

    static std::unique_ptr<TSqliteConnection> CreateConnection(const std::string& type);
    static std::unique_ptr<TDBHelper> CreateHelper(const std::string& providerName);
    static std::unique_ptr<TDBDictionary> CreateDictionary(const std::string& providerName);
    static std::unique_ptr<TDBLogonFormIntf> CreateLogonForm(const std::string& type);
    static std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& type);
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(const std::string& type);

private:
    std::string dbType_;
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TDBDictionary> dictionary_;
    std::unique_ptr<TSqlExecutor> executor_;
};

// Registers this product's database classes by qualified name.
void RegisterSqliteDBClasses();

}  // namespace mt
