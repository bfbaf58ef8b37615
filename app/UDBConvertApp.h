#pragma once
// The application level that knows the source and destination database kinds.
#include <string>

#include "app/UConvertApp.h"

namespace mt {

class TDBConvertApp : public TConvertApp {
public:
    // Raises "TDBConvertApp not create." when there is no such application object.
    static TDBConvertApp& DBInstance();
    // "My" -> "Mysql", "Ora" -> "Oracle", "PG" -> "Postgres", "Sql" -> "MsSql", "Mdb" -> "Access".
    static std::string NormalizeDBKind(const std::string& kind);

    const std::string& SourceDBKind() const { return sourceDBKind_; }
    const std::string& DestDBKind() const { return destDBKind_; }
    virtual bool IsSameDB() const { return false; }

protected:
    virtual void InitSourceDBType() { sourceDBKind_ = NormalizeDBKind("Sqlite"); }
    virtual void InitDestDBType() { destDBKind_ = NormalizeDBKind("Excel"); }
    void CreateObjects() override;
    void FreeObjects() override {}

    std::string sourceDBKind_;
    std::string destDBKind_;
};

}  // namespace mt
