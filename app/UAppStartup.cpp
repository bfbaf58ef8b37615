#include "app/UAppStartup.h"

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDateFormatParser.h"

namespace mt {

void InitializeUnits() {
    TLog::Initialize();
    LoadAppConfig();
    RegisterSqliteDBClasses();
    RegisterDateFormatParsers();
    RegisterEngineClasses();
}

void FinalizeUnits() { TLog::Finalize(); }

}  // namespace mt
