#include "app/UAppStartup.h"

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDateFormatParser.h"

namespace mt {

void InitializeUnits() {
    TLog::Initialize();
    LoadAppConfig();
    RegisterSqliteDBClasses();
    RegisterDateFormatParsers();
}

void FinalizeUnits() { TLog::Finalize(); }

}  // namespace mt
