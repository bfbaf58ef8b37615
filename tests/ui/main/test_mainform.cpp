#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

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
            EXPECT_EQ(QApplication::activeWindow() == nullptr || QApplication::activeWindow() == &form, true);
            // An exception escaping an event handler reaches the hook; the loop goes on.
            QTimer::singleShot(0, &form, [] { throw std::runtime_error("boom in handler"); });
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
