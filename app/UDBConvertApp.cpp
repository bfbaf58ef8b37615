#include "app/UDBConvertApp.h"

#include "app/UErrors.h"

namespace mt {

TDBConvertApp& TDBConvertApp::DBInstance() {
    auto* app = dynamic_cast<TDBConvertApp*>(Current());
    if (!app) throw Exception("TDBConvertApp not create.");
    return *app;
}

std::string TDBConvertApp::NormalizeDBKind(const std::string& kind) {
    if (kind == "My") return "Mysql";
    if (kind == "Ora") return "Oracle";
    if (kind == "PG") return "Postgres";
    if (kind == "Sql") return "MsSql";
    if (kind == "Mdb") return "Access";
    return kind;
}

void TDBConvertApp::CreateObjects() {
    InitSourceDBType();
    InitDestDBType();
}

}  // namespace mt
