// The classes the engine and session tests create by name (test_session uses this file too).
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDateFormatParser.h"
#include "session/UFileDestOptions.h"
#include "support/TestEnv.h"

namespace mt::test {

void RegisterLayers() {
    RegisterSqliteDBClasses();
    RegisterDateFormatParsers();
    RegisterEngineClasses();
    RegisterSessionClasses();
}

}  // namespace mt::test
