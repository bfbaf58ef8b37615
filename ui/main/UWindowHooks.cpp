#include "ui/main/UWindowHooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include "ui/main/UMainForm.h"

namespace mt::ui {

TAppHooks WindowAppHooks() {
    TAppHooks hooks;
    hooks.runGUI = [] { RunMainWindow(); };
    hooks.showMessage = [](const std::string& message) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::critical(QApplication::activeWindow(), "Marrowtab", QString::fromStdString(message));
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
    // Until the error report dialog lands: the message in a plain box.
    hooks.showErrorReport = [](const std::string& message) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::critical(QApplication::activeWindow(), "Error Message", QString::fromStdString(message));
    };
    return hooks;
}

}  // namespace mt::ui
