#include "ui/main/UWindowHooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "support/UExceptionDlg.h"
#include "support/UMessageBoxes.h"
#include "ui/main/UMainForm.h"

namespace mt::ui {

TAppHooks WindowAppHooks() {
    TAppHooks hooks;
    hooks.runGUI = [] { RunMainWindow(); };
    hooks.showMessage = [](const std::string& message) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            support::ShowMessageBox(QApplication::activeWindow(), support::TMessageKind::mkFailure, message,
                                    "Marrowtab");
    };
    // Called after every row of a conversion: the windows repaint and take clicks (Stop) every
    // 50 ms, which keeps them responsive without costing the export its speed.
    hooks.processMessages = [] {
        static QElapsedTimer since;
        if (!QCoreApplication::instance()) return;
        if (since.isValid() && since.elapsed() < 50) return;
        QCoreApplication::processEvents();
        since.start();
    };
    // Without windows (the command line) the error goes to standard error; the exit status says the rest.
    hooks.showErrorReport = [](const std::string& message) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) support::ShowErrorReport(message);
        else std::fprintf(stderr, "marrowtab: %s\n", message.c_str());
    };
    return hooks;
}

}  // namespace mt::ui
