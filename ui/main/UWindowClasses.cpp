#include "ui/main/UWindowClasses.h"

#include "ui/main/USqliteLogonForm.h"
#include "ui/main/UViewDataForm.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void RegisterWindowClasses() {
    RegisterLogonFormClasses();
    RegisterWizardClasses();
    SetDataViewer(&ShowDataViewer);
}

}  // namespace mt::ui
