#include "ui/main/UWindowClasses.h"

#include "ui/main/USqliteLogonForm.h"
#include "ui/wizard/UConvertWizard.h"

namespace mt::ui {

void RegisterWindowClasses() {
    RegisterLogonFormClasses();
    RegisterWizardClasses();
}

}  // namespace mt::ui
