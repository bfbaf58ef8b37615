#pragma once
// The application level that knows the source and destination database kinds.
#include <memory>
#include <string>

#include "app/UConvertApp.h"

namespace mt {

class TDBObjectFactory;
class TDBLogonOption;
class TDBConvertObjectFactory;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;

class TDBConvertApp : public TConvertApp {
public:
    ~TDBConvertApp() override;
    // Raises "TDBConvertApp not create." when there is no such application object.
    static TDBConvertApp& DBInstance();
    // "My" -> "Mysql", "Ora" -> "Oracle", "PG" -> "Postgres", "Sql" -> "MsSql", "Mdb" -> "Access".
    static std::string NormalizeDBKind(const std::string& kind);

    const std::string& SourceDBKind() const { return sourceDBKind_; }
    const std::string& DestDBKind() const { return destDBKind_; }
    virtual bool IsSameDB() const { return false; }

    TDBObjectFactory* SourceDBFactory() const { return sourceDBFactory_.get(); }
    TDBObjectFactory* DestDBFactory() const;
    TDBLogonOption* GetSourceLogonOption() const;
    TDBLogonOption* GetDestLogonOption() const;
    std::string GetSystemInfo() const override;
    // "DB Type: " + type + CR LF + "Version: " + version; empty when absent or not connected.
    std::string GetDBInfoText(bool source) const;
    bool RunCommandLine() override;

protected:
    virtual void InitSourceDBType() { sourceDBKind_ = NormalizeDBKind("Sqlite"); }
    virtual void InitDestDBType() { destDBKind_ = NormalizeDBKind("Excel"); }
    void CreateObjects() override;
    void FreeObjects() override;

    std::string sourceDBKind_;
    std::string destDBKind_;
    std::unique_ptr<TDBObjectFactory> sourceDBFactory_;
    std::unique_ptr<TDBObjectFactory> destDBFactory_;
    std::unique_ptr<TDBConvertObjectFactory> sourceConvertFactory_;
    std::unique_ptr<TDBConvertObjectFactory> destConvertFactory_;
};

}  // namespace mt
