/*
 * Opens the program's small dialogs over the main window, each made afresh for one showing; the
 * update check is passed on to the support code.
 */
#include "ui/main/UDialogFactory.h"

#include <QMessageBox>

#include "base/UAppConfig.h"
#include "base/UFolders.h"
#include "support/UUpdateCheck.h"

namespace mt::ui {

bool TDialogFactory::ShowStartTaskOnce() {
    if (!AppConfig().showLaunch || startTaskShown_) return false;
    // Set before the dialog runs: exec() has an event loop of its own, and a second call from
    // there must already find the flag.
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

void TDialogFactory::ShowCheckUpdate() { support::StartManualCheck(parent_); }

}  // namespace mt::ui
