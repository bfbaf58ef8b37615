#include "ui/main/UDialogFactory.h"

#include <QMessageBox>

#include "app/base/UAppConfig.h"
#include "app/base/UFolders.h"

namespace mt::ui {

bool TDialogFactory::ShowStartTaskOnce() {
    if (!AppConfig().showLaunch || startTaskShown_) return false;
    startTaskShown_ = true;
    ShowStartTask();
    return true;
}

void TDialogFactory::ShowStartTask() {
    TStartTaskDlg dlg(commands_, parent_);
    dlg.exec();
}

void TDialogFactory::ShowAbout() {
    QMessageBox::about(parent_, "About Marrowtab",
                       "<h3>Marrowtab</h3><p>Version " + QString::fromStdString(ProgramVersion()).toHtmlEscaped() +
                           "</p><p>Exports SQLite tables and queries to Excel workbooks.</p>");
}

void TDialogFactory::ShowCheckUpdate() {
    QMessageBox::information(parent_, "Check Update",
                             "No update service is configured for this build of Marrowtab, so it cannot check for "
                             "a newer version.");
}

}  // namespace mt::ui
