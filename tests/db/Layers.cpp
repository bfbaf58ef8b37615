// The classes the database tests create by name.
#include "db/UDBObjectFactory.h"
#include "support/TestEnv.h"

namespace mt::test {

void RegisterLayers() { RegisterSqliteDBClasses(); }

}  // namespace mt::test
