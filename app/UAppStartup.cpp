#include "app/UAppStartup.h"

#include "app/UApp.h"
#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDateFormatParser.h"
#include "excel/UExcelExportOptions.h"
#include "session/UFileDestOptions.h"

namespace mt {

void InitializeUnits() {
    TLog::Initialize();
    MoveOldSettingsFolders();
    LoadAppConfig(ProcessArguments().empty());
    RegisterSqliteDBClasses();
    RegisterDateFormatParsers();
    RegisterEngineClasses();
    RegisterSessionClasses();
    RegisterExcelClasses();
}

void FinalizeUnits() { TLog::Finalize(); }

}  // namespace mt
