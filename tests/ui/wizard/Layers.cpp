// The classes the wizard tests create by name: the core's and the wizard's.
#include "app/UAppStartup.h"
#include "support/TestEnv.h"
#include "ui/wizard/UConvertWizard.h"

namespace mt::test {

void RegisterLayers() {
    InitializeUnits();
    ui::RegisterWizardClasses();
}

}  // namespace mt::test
