/*
 * Runs the application in window mode inside the test process with both hooks replaced: one opens
 * the real main window and checks it from a callback, the other collects error texts. The callback
 * also queues a throwing handler and the close that ends the loop, so the reports are compared
 * after Run returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/UApp.h"
#include "app/UMarrowtab.h"
#include "ui/main/UMainForm.h"

using namespace mt;

TEST(MainFormTest, WindowModeShowsTheTitledMainFormAndHandsErrorsToTheHook) {
    SetProcessArguments("/usr/bin/marrowtab", {});
    std::vector<std::string> reports;
    TAppHooks hooks;
    hooks.runGUI = [&] {
        ui::RunMainWindow([&](ui::TMainForm& form) {
            EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab");
            EXPECT_TRUE(form.isVisible());
            // The form is the one window the run shows, under the application's name.
            std::vector<QWidget*> shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) shown.push_back(w);
            EXPECT_EQ(shown, std::vector<QWidget*>{&form});
            EXPECT_EQ(QApplication::applicationName().toStdString(), "Marrowtab");
            EXPECT_EQ(ui::PlatformTitle(form.windowTitle()).toStdString(), "Marrowtab");
            // An exception escaping an event handler reaches the hook; the loop goes on.
            QTimer::singleShot(0, &form, [] { throw std::runtime_error("boom in handler"); });
            // The throw is queued at 0 ms and the close at 50 ms, so the form is still open when
            // the error is raised.
            QTimer::singleShot(50, &form, [&form] { form.close(); });
        });
    };
    hooks.showErrorReport = [&](const std::string& m) { reports.push_back(m); };
    SetAppHooks(hooks);
    TMarrowtab::Instance().Run();
    EXPECT_EQ(reports, std::vector<std::string>{"boom in handler"});
    TApp::FreeInstance();
    SetAppHooks({});
}
