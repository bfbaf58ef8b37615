/*
 * Registers the logon and wizard classes, installs ShowDataViewer as the data viewer and switches
 * on the session dialog's batch file offer.
 */
#include "ui/main/UWindowClasses.h"

#include "ui/main/USqliteLogonForm.h"
#include "ui/main/UViewDataForm.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/USessionSaveDlg.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void RegisterWindowClasses() {
    RegisterLogonFormClasses();
    RegisterWizardClasses();
    SetDataViewer(&ShowDataViewer);
    TSessionSaveDlg::SetBatchFileOffered(true);
}

}  // namespace mt::ui
