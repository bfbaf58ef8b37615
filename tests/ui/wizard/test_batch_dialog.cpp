// "Create Batch File": the names it derives, the settings it shows with the password hidden, its
// refusals, and what OK and "Create && Schedule Task" leave behind.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "WizardFixture.h"
#include "base/UMyIniFile.h"
#include "db/ULogonOption.h"
#include "db/USqliteConnection.h"
#include "session/UBatchOptions.h"
#include "session/UTaskScheduler.h"
#include "support/ButtonIconsStyle.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/ULogonBatchFileCreateDlg.h"

using namespace mt;
using namespace mt::ui;

namespace {

class BatchDialogTest : public test::WizardFixture {
protected:
    // The base class has to go first, since it makes the instance and the logon that the option is
    // loaded from. The password is set after the load so that the load cannot replace it. The
    // database was opened without one; the tests only need a known text to search for in files and
    // messages.
    void SetUp() override {
        WizardFixture::SetUp();
        option = TDBConvertApp::DBInstance().GetSourceLogonOption();
        option->LoadFromConnection(TDBConvertApp::DBInstance().SourceDBFactory()->GetConnection());
        option->password = "top secret";
        // Records the file name instead of opening the script in another program.
        TLogonBatchFileCreateDlg::SetFileOpener([this](const std::string& file) { opened.push_back(file); });
    }
    // Both settings are static and outlast the test, while their functions may capture the
    // fixture. They are therefore reset before the fixture goes away.
    void TearDown() override {
        TLogonBatchFileCreateDlg::SetFileOpener({});
        TLogonBatchFileCreateDlg::SetSchedulerFactory({});
        WizardFixture::TearDown();
    }
    static QString Text(const QWidget& dlg, const char* label) { return dlg.findChild<QLabel*>(label)->text(); }

    // Borrowed from the application instance and fetched again in each SetUp, as TearDown frees
    // that instance.
    TDBLogonOption* option = nullptr;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(BatchDialogTest, ShowsTheDatabaseWithThePasswordHiddenAndRefusesMissingNames) {
    TLogonBatchFileCreateDlg dlg(option, nullptr);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Create Batch File");
    EXPECT_EQ(Text(dlg, "lblSourceDBType").toStdString(), "Sqlite (Source DB)");
    // The password is shown as six asterisks although the real one has ten characters, so not even
    // its length can be read from the dialog.
    EXPECT_EQ(Text(dlg, "lblSourceDBOptionString").toStdString(),
              "sqlite_database=\"" + database + "\" sqlite_password=\"******\" sqlite_unicode=\"" + option->useUnicode +
                  "\"");
    // The dialog is not shown in this test, so isVisible() would be false for any child.
    // isHidden() tells whether the label was hidden on purpose.
    EXPECT_TRUE(dlg.findChild<QLabel*>("lblDestDBType")->isHidden());

    const std::string session = dir.File("people.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\n");
    dlg.SetSessionFile(session);
    // Both names come from the session file: people.uld gives people.log and people.sh in the same
    // directory.
    EXPECT_EQ(dlg.findChild<TFileNameEdit*>("edtLogFile")->FileName(), dir.File("people.log"));
    EXPECT_EQ(dlg.findChild<TFileNameEdit*>("edtBatchFile")->FileName(), dir.File("people.sh"));
    // Emptying one derived name is enough for a refusal. The check has to come before any writing,
    // as no script may be left behind.
    dlg.findChild<TFileNameEdit*>("edtLogFile")->SetFileName("");
    EXPECT_FALSE(dlg.CreateFile());
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter log file name."});
    EXPECT_FALSE(std::filesystem::exists(dir.File("people.sh")));
    EXPECT_FALSE(dlg.Succeeded());
}

TEST_F(BatchDialogTest, TheDatabaseLinesLineUpAndTheButtonsArePlainUnderAStyleWithButtonPictures) {
    // The name is kept, not the pointer, because setStyle() may delete the style it replaces. The
    // old style is created again from its name at the end.
    const QString oldStyle = QApplication::style()->name();
    QApplication::setStyle(new test::TButtonIconsStyle);
    {
        // The inner scope destroys the dialog before the style it was drawn with is replaced.
        TLogonBatchFileCreateDlg dlg(option, nullptr);
        dlg.show();
        QApplication::processEvents();
        // A wrapped line starts where the one before it starts.
        const QString settings = Text(dlg, "lblSourceDBOptionString");
        ASSERT_FALSE(settings.isEmpty());
        // A leading space would push the first line to the right of the lines wrapped below it.
        EXPECT_FALSE(settings.front().isSpace()) << settings.toStdString();
        const auto* box = dlg.findChild<QDialogButtonBox*>("bbxButtons");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->buttons().size(), 3);
        // QDialogButtonBox takes pictures for its standard buttons from the style, so under this
        // style an icon stays away only if the dialog removes it.
        for (QAbstractButton* button : box->buttons())
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
    QApplication::setStyle(oldStyle);
}

TEST_F(BatchDialogTest, OkWritesTheScriptAndTheLogonAndOpensTheScript) {
    const std::string session = dir.File("people.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\n");
    TLogonBatchFileCreateDlg dlg(option, nullptr);
    dlg.SetSessionFile(session);
    ASSERT_TRUE(dlg.CreateFile());
    const std::string batch = dir.File("people.sh");
    EXPECT_EQ(messages, std::vector<std::string>{"File " + batch + " Created."});
    EXPECT_EQ(opened, std::vector<std::string>{batch});
    EXPECT_TRUE(dlg.Succeeded());
    const std::string script = test::ReadText(batch);
    // rfind() with position 0 can match only at the very start, so this checks that the script
    // begins with the shell line and then a quoted program.
    EXPECT_EQ(script.rfind("#!/bin/sh\n'", 0), 0u);
    EXPECT_NE(script.find("  session='" + session + "' logfile='" + dir.File("people.log") + "'\n"), std::string::npos);
    EXPECT_EQ(script.find("top secret"), std::string::npos);
    // CreateFile() also adds the logon to the session file, where the password must not be
    // readable as plain text.
    const std::string saved = test::ReadText(session);
    EXPECT_NE(saved.find("[SourceDB]"), std::string::npos);
    EXPECT_NE(saved.find("Database=" + database), std::string::npos);
    EXPECT_EQ(saved.find("top secret"), std::string::npos);
}

TEST_F(BatchDialogTest, ScheduleWithoutCronShowsTheTaskListThatSaysSo) {
    const std::string session = dir.File("people.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\n");
    // A path without a program stands in for a system where cron is not installed.
    TLogonBatchFileCreateDlg::SetSchedulerFactory(
        [this] { return std::make_shared<TTaskScheduler>(dir.File("no-crontab-here")); });
    TLogonBatchFileCreateDlg dlg(option, nullptr);
    dlg.SetSessionFile(session);
    QString shown;
    QTimer timer;
    // CreateAndSchedule() does not return while the task list is open, so a timer reads the
    // visible labels and closes the window from inside its event loop. Ticks before the window is
    // visible do nothing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (label->isVisible()) shown += label->text() + "\n";
        modal->close();
    });
    timer.start(10);
    // The call succeeds even without cron, because the batch file has been written; only the
    // scheduling is unavailable.
    ASSERT_TRUE(dlg.CreateAndSchedule());
    timer.stop();
    EXPECT_TRUE(shown.contains("cron, which is not installed")) << shown.toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.File("people.sh")));
    EXPECT_TRUE(dlg.Succeeded());
}

TEST_F(BatchDialogTest, APasswordFileCanTakeThePasswordInsteadOfTheSessionFile) {
    const std::string session = dir.File("people.uld");
    test::WriteText(session, "[Unload]\nConvertType=TableToExcel\n");
    TLogonBatchFileCreateDlg dlg(option, nullptr);
    dlg.SetSessionFile(session);
    auto* box = dlg.findChild<QCheckBox*>("chkPasswordFile");
    auto* edit = dlg.findChild<TFileNameEdit*>("edtPasswordFile");
    ASSERT_TRUE(box && edit);
    EXPECT_FALSE(box->isChecked()) << "the saved password in the session file stays the default";
    EXPECT_FALSE(edit->isEnabled());
    // The name is derived from the session file even while the field is disabled, so it is ready
    // once the box is checked.
    EXPECT_EQ(edit->FileName(), dir.File("people.password"));

    box->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    edit->SetFileName("");
    EXPECT_FALSE(dlg.CreateFile());
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter password file name."});
    EXPECT_FALSE(std::filesystem::exists(dir.File("people.sh")));

    // Drops the refusal, so that the loop at the end looks only at what the successful run
    // reported.
    messages.clear();
    edit->SetFileName(dir.File("people.password"));
    ASSERT_TRUE(dlg.CreateFile());
    const std::string script = test::ReadText(dir.File("people.sh"));
    EXPECT_NE(script.find(" password_file='" + dir.File("people.password") + "'\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("top secret"), std::string::npos);
    EXPECT_EQ(test::ReadText(dir.File("people.password")), "top secret\n");
    // Only the owner may read and write the file, mode 0600. The mask keeps the nine ordinary
    // permission bits and leaves out the special ones.
    EXPECT_EQ(std::filesystem::status(dir.File("people.password")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string saved = test::ReadText(session);
    EXPECT_NE(saved.find("Database=" + database), std::string::npos);
    EXPECT_EQ(TIniFile(session).ReadString("SourceDB", "Password", "none"), "") << saved;
    for (const auto& m : messages) EXPECT_EQ(m.find("top secret"), std::string::npos) << m;
}
