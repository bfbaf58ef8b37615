#pragma once
// Shared by the main window tests: one application object for the process, a logon dialog
// stand-in that opens a chosen database (or cancels), and a way to answer the next modal window.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace mt::test {

// The program's application object, created on first use and kept for the process.
QApplication& GuiApp();

// The database the stand-in logon dialog opens; empty means the user cancels.
void SetLogonDatabase(const std::string& file);
// The database the stand-in was last asked to show (the desktop's "open with"); tests clear it.
std::string& ProposedDatabase();
// Registers the stand-in under the logon dialog's class name.
void RegisterTestLogonForm();

// Runs act on the next modal window once it is up (act must close it).
inline void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

}  // namespace mt::test
