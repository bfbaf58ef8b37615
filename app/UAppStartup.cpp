#include "app/UAppStartup.h"

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "db/UDBObjectFactory.h"

namespace mt {

void InitializeUnits() {
    TLog::Initialize();
    LoadAppConfig();
    RegisterSqliteDBClasses();
}

void FinalizeUnits() { TLog::Finalize(); }

}  // namespace mt
