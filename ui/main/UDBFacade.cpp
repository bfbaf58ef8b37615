#include "ui/main/UDBFacade.h"

#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"

namespace mt::ui {

bool TDBFacade::Logon(const std::string& proposedDatabase) {
    if (!factory_) return false;
    factory_->GetLogon().Logoff();
    factory_->GetLogon().LogonWithDialog(proposedDatabase);
    return IsConnected();
}

bool TDBFacade::LogonFromSession(const std::string& sessionFile) {
    if (!factory_) return false;
    factory_->GetLogon().Logoff();
    factory_->GetLogon().LogonFromIni(sessionFile, "SourceDB");
    return IsConnected();
}

bool TDBFacade::Logoff() {
    if (!factory_) return true;
    factory_->GetLogon().Logoff();
    return !IsConnected();
}

bool TDBFacade::IsConnected() const { return factory_ && factory_->GetConnection().Connected(); }

std::string TDBFacade::GetDatabaseName() const {
    return factory_ ? factory_->GetDictionary().GetDatabaseName() : std::string();
}

}  // namespace mt::ui
