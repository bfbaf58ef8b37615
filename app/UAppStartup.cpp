#include "app/UAppStartup.h"

#include "app/UAppConfig.h"
#include "app/ULog.h"

namespace mt {

void InitializeUnits() {
    TLog::Initialize();
    LoadAppConfig();
}

void FinalizeUnits() { TLog::Finalize(); }

}  // namespace mt
