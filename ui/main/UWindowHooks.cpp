#include "ui/main/UWindowHooks.h"

#include <QApplication>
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
    hooks.processMessages = [] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    };
    // Until the error report dialog lands: the message in a plain box.
    hooks.showErrorReport = [](const std::string& message) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::critical(QApplication::activeWindow(), "Error Message", QString::fromStdString(message));
    };
    return hooks;
}

}  // namespace mt::ui
