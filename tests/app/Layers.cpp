// The classes the application tests create by name.
#include "app/UAppStartup.h"
#include "support/TestEnv.h"

namespace mt::test {

void RegisterLayers() { InitializeUnits(); }

}  // namespace mt::test
