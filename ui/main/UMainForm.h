#pragma once
// The main window and the window-mode run.
#include <QMainWindow>
#include <functional>

namespace mt::ui {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

// Creates the window framework's application object titled "Marrowtab", shows the main form and
// runs the message loop until the form closes. onShown runs once the loop has started.
int RunMainWindow(const std::function<void(TMainForm&)>& onShown = {});

}  // namespace mt::ui
