#include "ui/main/UMainForm.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <string>

#include "app/UApp.h"
#include "app/base/UErrors.h"

namespace mt::ui {

namespace {

// Hands exceptions escaping event handlers to the application's exception hook; the loop goes on.
class TGuiApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            if (TApp* app = TApp::Current()) app->HandleException(e.what());
        }
        return false;
    }
};

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    setWindowTitle("Marrowtab");
    resize(1000, 700);
}

int RunMainWindow(const std::function<void(TMainForm&)>& onShown) {
    static std::string program = ProcessProgramPath().empty() ? std::string("marrowtab") : ProcessProgramPath();
    static char* argv[] = {program.data(), nullptr};
    static int argc = 1;
    TGuiApplication app(argc, argv);
    // The window framework adopts the user's locale; numbers we write keep "." whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Marrowtab");
    QApplication::setApplicationDisplayName("Marrowtab");
    TMainForm form;
    form.show();
    if (onShown) QTimer::singleShot(0, &form, [&] { onShown(form); });
    return QApplication::exec();
}

}  // namespace mt::ui
