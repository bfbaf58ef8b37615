#pragma once
// The main window's dialogs: the start dialog (once at start, or on request), the about box and
// the update check.
#include "ui/main/UStartTaskDlg.h"

class QWidget;

namespace mt::ui {

class TDialogFactory {
public:
    TDialogFactory(QWidget* parent, TStartTaskCommands commands) : parent_(parent), commands_(std::move(commands)) {}

    // Shows the start dialog when it is enabled and this factory has not shown it yet; true when shown.
    bool ShowStartTaskOnce();
    void ShowStartTask();
    void ShowAbout();
    void ShowCheckUpdate();

private:
    QWidget* parent_;
    TStartTaskCommands commands_;
    bool startTaskShown_ = false;
};

}  // namespace mt::ui
