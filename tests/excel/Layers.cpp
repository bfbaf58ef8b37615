// The classes the Excel writer tests create by name.
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDateFormatParser.h"
#include "excel/UExcelExportOptions.h"
#include "session/UFileDestOptions.h"
#include "support/TestEnv.h"

namespace mt::test {

void RegisterLayers() {
    RegisterSqliteDBClasses();
    RegisterDateFormatParsers();
    RegisterEngineClasses();
    RegisterSessionClasses();
    RegisterExcelClasses();
}

}  // namespace mt::test
