// The start dialog: its recent session lists, its commands, the "Do not show on start" choice, and
// when the main window shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "MainFormTestUtil.h"
#include "app/UMarrowtab.h"
#include "base/UAppConfig.h"
#include "base/URecentFiles.h"
#include "base/URegistry.h"
#include "db/DbTestUtil.h"
#include "support/TestEnv.h"
#include "ui/main/UDialogFactory.h"
#include "ui/main/UFormManager.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UStartTaskDlg.h"

using namespace mt;
using namespace mt::ui;

namespace {

// The tests seed and clear registry state under this key, so it has to equal the key the dialog
// itself reads. With any other key the seeded files would not turn up in the menus.
const std::string kKey = "Software\\Nimbrel\\Marrowtab";

// One recorded command call. The defaulted comparison lets a test compare whole vectors, which
// checks the number and the order of the calls as well as their arguments.
struct Ran {
    std::string command, type, file;
    bool operator==(const Ran&) const = default;
};

// The callbacks keep a reference to ran, so the vector has to outlive the dialog that receives
// them; the tests declare it first for that reason. Only openSession carries a file, the other two
// record an empty one.
TStartTaskCommands Recording(std::vector<Ran>& ran) {
    TStartTaskCommands c;
    c.exportCommand = [&ran](const std::string& t) { ran.push_back({"export", t, ""}); };
    c.sessionCommand = [&ran](const std::string& t) { ran.push_back({"session", t, ""}); };
    c.openSession = [&ran](const std::string& t, const std::string& f) { ran.push_back({"open", t, f}); };
    return c;
}

// Collects the stored paths in menu order. Disabled entries are skipped, so a menu with no enabled
// entry gives an empty vector, which is what the tests expect for a list without files.
std::vector<std::string> Entries(const QToolButton* button) {
    std::vector<std::string> files;
    for (const QAction* a : button->menu()->actions()) {
        if (!a->isEnabled()) continue;
        // Shown as stored: the menu text is the path with "&" doubled, so no mnemonic eats it.
        EXPECT_EQ(QString(a->text()).replace("&&", "&"), a->data().toString());
        files.push_back(a->data().toString().toStdString());
    }
    return files;
}

class StartTaskTest : public ::testing::Test {
protected:
    // The QApplication comes first because the tests create widgets. The lists are then deleted so
    // that files added by an earlier test do not show up in this one.
    void SetUp() override {
        test::GuiApp();
        for (const char* list : {"TableSessions", "QuerySessions", "AllSessions", "SimilarTablesSessions"})
            TRegistry().DeleteKey(kKey + "\\" + list);
        // The choice lives in two places, the registry value and the loaded configuration.
        // Clearing one does not change the other, so both are put back to "show".
        TRegistry().DeleteValue(kKey, "NotShowLaunch");
        AppConfig().showLaunch = true;
    }
    // With the flag off ShowStartTaskOnce() shows nothing, so a window created by a later test of
    // the same process is not held up by a modal start dialog.
    void TearDown() override { AppConfig().showLaunch = false; }
};

}  // namespace

TEST_F(StartTaskTest, RecentListsShowEachKindsFilesMostRecentFirstAndOpenTheChosenOne) {
    // The file added last is listed first: one.ulq and then "R&D two.ulq" give a menu of "R&D
    // two.ulq", one.ulq. The "&" in the second name exercises the doubling that Entries() undoes.
    TRecentFileList(kKey + "\\QuerySessions").Add("/data/one.ulq");
    TRecentFileList(kKey + "\\QuerySessions").Add("/data/R&D two.ulq");
    TRecentFileList(kKey + "\\AllSessions").Add("/data/all.ula");
    std::vector<Ran> ran;
    TStartTaskDlg dlg(Recording(ran));
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Start a task - Marrowtab");
    const std::pair<std::string, std::vector<std::string>> lists[] = {
        {"TableToExcel", {}},
        {"QueryToExcel", {"/data/R&D two.ulq", "/data/one.ulq"}},
        {"TableSetToExcelSet", {"/data/all.ula"}},
        {"TableSetToExcel", {}},
    };
    for (const auto& [type, files] : lists) {
        const QToolButton* button = dlg.SessionButton(type);
        ASSERT_NE(button, nullptr) << type;
        EXPECT_EQ(Entries(button), files) << type;
    }
    dlg.show();
    // Index 1 is the older file, one.ulq. Triggering an entry has to pass on the list's type with
    // the stored path, and also close the dialog as accepted.
    dlg.SessionButton("QueryToExcel")->menu()->actions().at(1)->trigger();
    EXPECT_EQ(ran, (std::vector<Ran>{{"open", "QueryToExcel", "/data/one.ulq"}}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(StartTaskTest, LinksAndButtonsRunTheirCommandAndCloseTheDialog) {
    const std::pair<const char*, Ran> cases[] = {
        {"lnkExportTable", {"export", "TableToExcel", ""}},
        {"lnkExportQuery", {"export", "QueryToExcel", ""}},
        {"lnkExportTables", {"export", "TableSetToExcelSet", ""}},
        {"lnkExportSimilarTables", {"export", "TableSetToExcel", ""}},
        {"btnSessionTable", {"session", "TableToExcel", ""}},
        {"btnSessionSimilarTables", {"session", "TableSetToExcel", ""}},
    };
    // A command closes its dialog, so each case gets a new dialog and an empty recorder. Comparing
    // with a vector of one element also fails if a click runs a second command.
    for (const auto& [name, expected] : cases) {
        std::vector<Ran> ran;
        TStartTaskDlg dlg(Recording(ran));
        dlg.show();
        // Looked up through the common base class, so the test does not depend on which kind of
        // button carries the name.
        QAbstractButton* button = dlg.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
        button->click();
        EXPECT_EQ(ran, std::vector<Ran>{expected}) << name;
        EXPECT_FALSE(dlg.isVisible()) << name;
    }
}

// Also run at 150 % (QT_SCALE_FACTOR=1.5, a test of its own in CTest).
TEST_F(StartTaskTest, EachKindsLinkAndSessionButtonStandOnOneRow) {
    std::vector<Ran> ran;
    TStartTaskDlg dlg(Recording(ran));
    dlg.show();
    // Lets the pending layout work run, so that the positions and sizes measured below are the
    // final ones.
    QApplication::processEvents();
    for (const char* kind : {"Table", "Query", "Tables", "SimilarTables"}) {
        SCOPED_TRACE(kind);
        auto* link = dlg.findChild<QAbstractButton*>(QString("lnkExport") + kind);
        auto* button = dlg.findChild<QAbstractButton*>(QString("btnSession") + kind);
        ASSERT_NE(link, nullptr);
        ASSERT_NE(button, nullptr);
        // Both positions are mapped to the dialog's coordinates. A widget's own position is
        // relative to its parent, so it would not be comparable if the two had different parents.
        const QRect left(link->mapTo(&dlg, QPoint(0, 0)), link->size());
        const QRect right(button->mapTo(&dlg, QPoint(0, 0)), button->size());
        EXPECT_EQ(left.top(), right.top());
        EXPECT_EQ(left.height(), right.height());
        // Neither cut: each at least as tall as it asks.
        EXPECT_GE(left.height(), link->sizeHint().height());
        EXPECT_GE(right.height(), button->sizeHint().height());
    }
}

TEST_F(StartTaskTest, DoNotShowOnStartIsStoredAtEveryClick) {
    std::vector<Ran> ran;
    {
        // The first click checks the box and stores "-1", the second unchecks it and stores "0".
        // The registry and the configuration are read after each, while the dialog is still open,
        // so waiting until it closes to save would fail.
        TStartTaskDlg dlg(Recording(ran));
        QCheckBox* box = dlg.NotShowCheck();
        EXPECT_FALSE(box->isChecked());
        box->click();
        EXPECT_EQ(ReadUserRegString(kKey, "NotShowLaunch"), "-1");
        EXPECT_FALSE(AppConfig().showLaunch);
        box->click();
        EXPECT_EQ(ReadUserRegString(kKey, "NotShowLaunch"), "0");
        EXPECT_TRUE(AppConfig().showLaunch);
        // Leaves the box checked, so that the reload below finds "-1" and not the state the test
        // began with.
        box->click();
    }
    // The stored choice is what the next start reads.
    LoadAppConfig();
    EXPECT_FALSE(AppConfig().showLaunch);
    TStartTaskDlg again(Recording(ran));
    EXPECT_TRUE(again.NotShowCheck()->isChecked());
}

TEST_F(StartTaskTest, ShowStartTaskOnceShowsOnceAndOnlyWhenEnabled) {
    QWidget parent;
    int shown = 0;
    // Has to be called before each call that opens a dialog: a modal dialog blocks its caller
    // until something clicks btnClose. Only a TStartTaskDlg is counted, though another modal
    // window would be closed too.
    const auto answer = [&] {
        test::OnNextModal([&](QWidget* modal) {
            if (qobject_cast<TStartTaskDlg*>(modal)) ++shown;
            modal->findChild<QPushButton*>("btnClose")->click();
        });
    };
    TDialogFactory factory(&parent, {});
    answer();
    EXPECT_TRUE(factory.ShowStartTaskOnce());
    EXPECT_EQ(shown, 1);
    // No answer is prepared here, as the call has to return without opening a dialog.
    EXPECT_FALSE(factory.ShowStartTaskOnce());
    answer();
    factory.ShowStartTask();  // "Select Task" shows it again
    EXPECT_EQ(shown, 2);

    AppConfig().showLaunch = false;
    // A new factory has not used up its one showing, so the false below can only come from
    // showLaunch.
    TDialogFactory other(&parent, {});
    EXPECT_FALSE(other.ShowStartTaskOnce());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Any pending poll of answer() has already fired.
}

TEST_F(StartTaskTest, FirstShowLogsOnThenOffersTheStartDialogWhoseRecentFileOpensInTheWizard) {
    test::TempDir dir;
    const std::string db = dir.File("a.db");
    test::MakeDatabase(db, "create table t(a);");
    TRecentFileList(kKey + "\\TableSessions").Add("/s/t.uld");
    SetProcessArguments("/usr/bin/marrowtab", {});
    TMarrowtab::Instance();
    {
        // The inner scope destroys the form before TApp::FreeInstance() frees the application
        // object.
        TMainForm form;
        std::vector<std::pair<std::string, std::string>> started;
        form.FormManager().SetWizardStarter(
            [&](const std::string& t, const std::string& f) { started.emplace_back(t, f); });
        bool sawDialog = false;
        // Runs inside the dialog's own event loop. A failed ASSERT leaves only this lambda;
        // sawDialog then stays false and the check after the loop fails as well.
        test::OnNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<TStartTaskDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            sawDialog = true;
            // The title already names the database, which shows that the logon came before the
            // dialog.
            EXPECT_EQ(form.windowTitle().toStdString(), "Marrowtab -- " + db);
            dlg->SessionButton("TableToExcel")->menu()->actions().at(0)->trigger();
        });
        test::SetLogonDatabase(db);
        form.show();
        // Waits for at most 50 rounds of about 20 ms, roughly one second, and stops as soon as the
        // dialog has been handled.
        for (int i = 0; i < 50 && !sawDialog; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(sawDialog);
        EXPECT_TRUE(form.IsLoggedOn());
        EXPECT_EQ(started, (std::vector<std::pair<std::string, std::string>>{{"TableToExcel", "/s/t.uld"}}));
        test::SetLogonDatabase({});
    }
    TApp::FreeInstance();
}
