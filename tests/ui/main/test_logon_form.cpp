// The SQLite logon dialog on the offscreen platform: logging on to plain and encrypted files,
// failures, the recent list, the use modes and the layout.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "MainFormTestUtil.h"
#include "base/ULog.h"
#include "base/UPlatform.h"
#include "base/URegistry.h"
#include "db/DbTestUtil.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/ULogonOption.h"
#include "db/USSHConnection.h"
#include "db/USqliteConnection.h"
#include "support/TestEnv.h"
#include "support/UMessageBoxes.h"
#include "ui/main/USqliteLogonForm.h"
#include "ui/main/UUserGuide.h"

using namespace mt;
using test::ErrorOf;
using ui::TSqliteLogonForm;

namespace {

// SetUp deletes this key, so its existence later shows that a logon has saved something.
const std::string kListKey = "Software\\Nimbrel\\SqliteList";

struct Message {
    QMessageBox::Icon icon;
    std::string text;
};

// Each test starts with no saved connections and reads the dialog's message boxes from a list.
// The real dialog is registered under its class name for the test, in place of the stand-in that
// the main window tests of this binary use, and the stand-in is put back after it.
class LogonFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::GuiApp();
        // This has to run before any form is made, because NewForm asks the factory for the class
        // registered under "Sqlite".
        ui::RegisterLogonFormClasses();
        TRegistry().DeleteKey(kListKey);
        // The hook answers each box request at once with a default reply, so a failing logon
        // returns to the test instead of waiting for a user. It captures this, so it must not
        // outlive the fixture; TearDown puts the old hook back.
        oldHook_ = support::SetMessageHook([this](const support::TMessageRequest& box) {
            messages_.push_back({box.icon, box.text});
            return support::TMessageReply{};
        });
    }
    void TearDown() override {
        support::SetMessageHook(std::move(oldHook_));
        test::RegisterTestLogonForm();
    }

    // A dialog made by its registered name, as the logon object makes it, bound to this test's
    // connection and settings.
    std::unique_ptr<TSqliteLogonForm> NewForm(TFormUseMode mode = TFormUseMode::fumSingleLogon) {
        auto made = TDBObjectFactory::CreateLogonForm("Sqlite");
        // For a moment both pointers hold the same object. The release below runs only when the
        // cast succeeded, which leaves exactly one owner: the returned pointer on success, made
        // otherwise.
        auto form = std::unique_ptr<TSqliteLogonForm>(dynamic_cast<TSqliteLogonForm*>(made.get()));
        if (form) made.release();
        // The form receives plain pointers to fixture members. Tests keep the form in a local
        // variable, so it is destroyed before the members it points to.
        form->SetTunnel(&tunnel_);
        form->SetOption(&option_);
        form->SetConnection(&connection_);
        // Choosing the mode looks up the common controls by name and throws if one is missing, as
        // AMissingCommonControlStopsTheDialog shows.
        form->SetFormUseMode(mode);
        return form;
    }
    // The same with the application's font scaled, as a larger desktop font makes it.
    std::unique_ptr<TSqliteLogonForm> NewFormAtFontScale(double scale) {
        auto form = NewForm();
        QFont font = QApplication::font();
        // Qt reports a point size of -1 for a font that was set in pixels, so that kind is scaled
        // by its pixel size instead. With a scale of 1.5 a 10 point font becomes 15 point.
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
        else font.setPixelSize(static_cast<int>(font.pixelSize() * scale));
        // The font arrives after the mode has already set the captions, so the form has to adapt
        // its sizes to a later font change.
        form->setFont(font);
        return form;
    }

    TSqliteConnection connection_;
    TSSHConnection tunnel_;
    TSqliteDBLogonOption option_;
    std::vector<Message> messages_;
    test::TempDir dir_;

private:
    support::TMessageHook oldHook_;
};

// Finds a child by object name and type. A missing control throws with its name, so a renamed
// control fails the test with a clear message instead of a null pointer crash.
template <typename T>
T* Control(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(std::string("no control ") + name);
    return w;
}

// Lists the names directly inside the folder, without descending. A set makes two listings
// comparable whatever order the directory is read in.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string Text(QWidget& form, const char* name) { return Control<QLabel>(form, name)->text().toStdString(); }
// text() returns a copy, so removing the mnemonic marks leaves the button itself unchanged:
// "&Connect" is compared as "Connect".
std::string Caption(QAbstractButton* b) { return b->text().remove('&').toStdString(); }
// Reads the colour from the label's palette, in the role used for its text, so no painting is
// needed.
QColor StatusColor(QWidget& form) { return Control<QLabel>(form, "lblConnect")->palette().color(QPalette::WindowText); }

// setText emits textChanged but not textEdited, so whatever the form does in response to Fill must
// hang on the former.
void Fill(QWidget& form, const std::string& file, const std::string& password) {
    Control<QLineEdit>(form, "edtSqliteFile")->setText(QString::fromStdString(file));
    Control<QLineEdit>(form, "edtPassword")->setText(QString::fromStdString(password));
}

}  // namespace

// LogonWithDialog blocks until the dialog closes, so each case queues its user actions on a timer
// first and lets the dialog's own event loop run them. What the dialog showed is copied into
// locals and checked after the call returns.
TEST_F(LogonFormTest, LogsOnThroughTheDialogToPlainAndEncryptedFiles) {
    enum class Action { Click, Enter, Escape };
    struct Case {
        const char* name;
        const char* cipher;  // null: a plain file
        std::string password;
        Action action;
        bool connected;
    };
    const Case cases[] = {
        {"plain file, Connect clicked", nullptr, "", Action::Click, true},
        {"AES-256, password typed and Enter pressed", "aes256cbc", "pw 1", Action::Enter, true},
        {"RC4, Connect clicked", "rc4", "secret-rc4", Action::Click, true},
        {"Esc closes the dialog without connecting", nullptr, "", Action::Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so the list is cleared for each case. Otherwise the
        // Esc case would find the key that the earlier logons wrote.
        TRegistry().DeleteKey(kListKey);
        // Files are named after the cipher: "aes256cbc.db", "rc4.db" and "plain.db". Both plain
        // cases share the last one, so it is created by the first and only reused by the Esc case.
        const std::string db = dir_.File(std::string(c.cipher ? c.cipher : "plain") + ".db");
        if (!std::filesystem::exists(db)) test::MakeDatabase(db, "CREATE TABLE t(v);", c.cipher, c.password);
        // Clearing the log here limits the later search to what this case wrote.
        TDebugHelper::ClearLog();

        TDBObjectFactory factory("Sqlite");
        TDBLogon& logon = factory.GetLogon();
        std::string title, status;
        QColor color;
        // A zero timer fires when an event loop next runs, which is inside the modal dialog. The
        // lambda may capture by reference because the locals outlive the LogonWithDialog call that
        // runs it.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* form = dynamic_cast<TSqliteLogonForm*>(modal);
            if (!form) {
                ADD_FAILURE() << "the logon dialog is not the modal window";
                // Any other modal window is closed so that its loop ends and the test can report
                // the failure instead of hanging.
                if (modal) modal->close();
                return;
            }
            title = form->windowTitle().toStdString();
            Control<QLineEdit>(*form, "edtSqliteFile")->setText(QString::fromStdString(db));
            auto* password = Control<QLineEdit>(*form, "edtPassword");
            switch (c.action) {
                case Action::Click:
                    password->setText(QString::fromStdString(c.password));
                    Control<QPushButton>(*form, "btnConnect")->click();
                    break;
                case Action::Enter:
                    // Here the password goes in as real key presses, and Return is sent to the
                    // password field rather than to the button. The case therefore passes only if
                    // Enter in a field triggers Connect.
                    QTest::keyClicks(password, QString::fromStdString(c.password));
                    QTest::keyClick(password, Qt::Key_Return);
                    break;
                case Action::Escape: QTest::keyClick(form, Qt::Key_Escape); break;
            }
            // Status and colour are read while the form still exists; the checks after the call
            // use only these copies.
            status = Text(*form, "lblConnect");
            color = StatusColor(*form);
            // A dialog that stayed open would hold the test: close it, the checks below then fail.
            if (form->isVisible()) form->reject();
        });
        EXPECT_EQ(logon.LogonWithDialog(), c.connected);
        EXPECT_EQ(title, "Logon - Marrowtab");
        // The list is not cleared between cases, so one unexpected box also fails the cases after
        // it. The condition keeps messages_[0] from being read when the list is empty.
        EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0].text);
        if (!c.connected) {
            EXPECT_EQ(status, "Not Connected.");
            EXPECT_FALSE(TRegistry().KeyExists(kListKey));
            continue;
        }
        EXPECT_EQ(status, "Connected.");
        EXPECT_EQ(color, QColor(0, 128, 0));
        // A null cipher is turned into "" first, because comparing a std::string with a null
        // pointer is undefined.
        EXPECT_EQ(logon.Connection().CipherName(), c.cipher ? c.cipher : "");
        // Saved under its name and remembered as the last one.
        EXPECT_EQ(logon.Option().ListSavedConnections(), std::vector<std::string>{db});
        EXPECT_EQ(logon.Option().ReadLastConnection(""), db);
        // The debug log describes the settings and never carries the password.
        const std::string log = TDebugHelper::GetLogText();
        EXPECT_NE(log.find("DBType: Sqlite, UseSSH: 0, UseUnicode: True"), std::string::npos) << log;
        // An empty string is found at position 0 of any text, so the check would fail for the
        // plain cases and is made only when there is a password.
        if (!c.password.empty()) {
            EXPECT_EQ(log.find(c.password), std::string::npos) << log;
        }
    }
}

// Each case snapshots the file's bytes and the folder's names, fails to connect through a new
// form, and compares both again. The connection object is shared by the cases and must be closed
// after each failure.
TEST_F(LogonFormTest, FailuresShowTheFileAndLeaveItAsItWas) {
    const std::string encrypted = dir_.File("enc.db");
    test::MakeDatabase(encrypted, "CREATE TABLE t(v);", "aes256cbc", "right");
    const std::string missing = dir_.File("none.db");
    struct Case {
        const char* name;
        std::string file;
        std::string password;
    };
    // An ordinary SQLite open creates a missing database, so the two missing-file cases would
    // leave a new none.db behind if the dialog opened the file that way. The folder comparison
    // catches that.
    const Case cases[] = {
        {"wrong password on an encrypted file", encrypted, "wrong"},
        {"missing file, no password", missing, ""},
        {"missing file with a password", missing, "pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        const std::optional<std::string> before = ReadFileBytes(c.file);
        const std::set<std::string> filesBefore = FilesIn(dir_.Path());
        auto form = NewForm();
        Fill(*form, c.file, c.password);
        Control<QPushButton>(*form, "btnConnect")->click();

        EXPECT_EQ(Text(*form, "lblConnect"), "Cannot Connect.");
        EXPECT_EQ(StatusColor(*form), QColor(255, 0, 0));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
        const std::string tail = "  Sqlite file: " + c.file;
        const std::string& text = messages_[0].text;
        // The size comparison requires some error text in front of the file name; ends_with alone
        // would accept a message made of the tail only.
        EXPECT_TRUE(text.size() > tail.size() && text.ends_with(tail)) << text;
        EXPECT_FALSE(connection_.Connected());
        EXPECT_EQ(ReadFileBytes(c.file), before) << "the file on disc is as it was (or still absent)";
        EXPECT_EQ(FilesIn(dir_.Path()), filesBefore) << "no journal or new database beside it";
        EXPECT_FALSE(TRegistry().KeyExists(option_.ConnectionKey(c.file)));
    }
}

// The connection is opened beforehand with an empty password while the form holds "pw". If the
// dialog closed the connection or copied its fields before checking the file name, the last three
// checks would show it.
TEST_F(LogonFormTest, AnEmptyFileFieldAsksForOneAndLeavesTheConnectionAlone) {
    const std::string db = dir_.File("open.db");
    test::MakeDatabase(db, "CREATE TABLE t(v);");
    connection_.database = db;
    OpenWithPassword(connection_, "");
    // A field of blanks counts as empty, just like one with no text.
    for (const char* field : {"", "   "}) {
        messages_.clear();
        auto form = NewForm();
        Fill(*form, field, "pw");
        Control<QPushButton>(*form, "btnConnect")->click();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "Please input Sqlite file name.");
        EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
        // focusWidget returns the child that last asked for focus, which works although this form
        // is never shown.
        EXPECT_EQ(form->focusWidget(), Control<QLineEdit>(*form, "edtSqliteFile"));
        EXPECT_EQ(Text(*form, "lblConnect"), "Not Connected.");
        EXPECT_TRUE(connection_.Connected());
        EXPECT_EQ(connection_.database, db);
        EXPECT_EQ(connection_.password, "");
    }
}

// Two connections with different passwords and ticks are saved before the form is made, because
// the list is expected to be filled by the time NewForm returns. Only b is written as the last
// connection, so b must be selected first.
TEST_F(LogonFormTest, TheRecentListShowsTheLastConnectionAndFillsTheFieldsOfTheChosenOne) {
    TSqliteDBLogonOption a;
    a.database = "/data/a.db";
    a.password = "pa";
    a.savePassword = true;
    a.useUnicode = "True";
    a.SaveToRegistry(a.database);
    TSqliteDBLogonOption b;
    b.database = "/data/b.db";
    b.useUnicode = "False";
    b.SaveToRegistry(b.database);
    b.WriteLastConnection(b.database, "");

    auto form = NewForm();
    auto* combo = Control<QComboBox>(*form, "cbbRecentDatabases");
    auto* file = Control<QLineEdit>(*form, "edtSqliteFile");
    auto* password = Control<QLineEdit>(*form, "edtPassword");
    auto* save = Control<QCheckBox>(*form, "chkSavePassword");
    auto* unicode = Control<QCheckBox>(*form, "chkUseUnicode");
    ASSERT_EQ(combo->count(), 2);
    struct Shown {
        std::string file, password;
        bool save, unicode;
        // The defaulted comparison lets one EXPECT_EQ check all four fields together.
        bool operator==(const Shown&) const = default;
    };
    auto shown = [&] {
        return Shown{file->text().toStdString(), password->text().toStdString(), save->isChecked(),
                     unicode->isChecked()};
    };
    EXPECT_EQ(combo->currentText().toStdString(), "/data/b.db") << "the last connection is selected";
    EXPECT_EQ(shown(), (Shown{"/data/b.db", "", false, false}));
    // setCurrentIndex emits currentIndexChanged but not activated, so the fields must be filled
    // from a signal that changes made by code also send.
    combo->setCurrentIndex(combo->findText("/data/a.db"));
    EXPECT_EQ(shown(), (Shown{"/data/a.db", "pa", true, true}));
    // Going back to b proves that the password and ticks of a do not linger: "pa" must give way to
    // an empty field.
    combo->setCurrentIndex(combo->findText("/data/b.db"));
    EXPECT_EQ(shown(), (Shown{"/data/b.db", "", false, false}));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

// The forms are made directly because NewForm would already set the mode and throw before a
// control could be renamed. Each turn needs a new form, since the renamed control stays renamed.
TEST_F(LogonFormTest, AMissingCommonControlStopsTheDialog) {
    for (const char* name : {"lblConnect", "btnConnect", "btnHelp"}) {
        auto made = TDBObjectFactory::CreateLogonForm("Sqlite");
        // made keeps ownership here; form is only a typed view of the same object.
        auto* form = dynamic_cast<TSqliteLogonForm*>(made.get());
        ASSERT_NE(form, nullptr);
        // The lookup goes by object name, so renaming a control hides it as well as removing it
        // would. For "btnHelp" the expected error is "Can not find 'btnHelp' in
        // 'SqliteLogonForm'".
        form->findChild<QWidget*>(QString::fromLatin1(name))->setObjectName("renamed");
        EXPECT_EQ(ErrorOf([&] { form->SetFormUseMode(TFormUseMode::fumSingleLogon); }),
                  std::string("Can not find '") + name + "' in 'SqliteLogonForm'");
    }
}

TEST_F(LogonFormTest, UseModesSetCaptionTextsAndVisibility) {
    struct Case {
        TFormUseMode mode;
        std::string title, connectText, status;
        // Whether the Connect button, the Help button and the status label are shown; switch mode
        // hides all three.
        bool commonVisible;
    };
    const Case cases[] = {
        {TFormUseMode::fumTest, "Sqlite Logon", "Test Connection", "", true},
        {TFormUseMode::fumSingleLogon, "Logon - Marrowtab", "Connect", "Not Connected.", true},
        {TFormUseMode::fumSwitchLogon, "Sqlite Logon", "Connect", "Not Connected.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto form = NewForm(c.mode);
        auto* connect = Control<QPushButton>(*form, "btnConnect");
        EXPECT_EQ(form->FormUseMode(), c.mode);
        EXPECT_EQ(form->windowTitle().toStdString(), c.title);
        EXPECT_EQ(Caption(connect), c.connectText);
        EXPECT_EQ(Text(*form, "lblConnect"), c.status);
        // The form has not been shown, so isVisible would be false for every child. isHidden tells
        // whether the control itself is hidden, which is what the mode decides.
        for (const char* name : {"btnConnect", "btnHelp", "lblConnect"})
            EXPECT_EQ(!form->findChild<QWidget*>(name)->isHidden(), c.commonVisible) << name;
        EXPECT_TRUE(Control<QPushButton>(*form, "btnNew")->isHidden());
        if (c.mode == TFormUseMode::fumTest) {
            // The longer caption "Test Connection" needs room: with a size hint of 110 pixels the
            // minimum width must be at least 126.
            EXPECT_GE(connect->minimumWidth(), connect->sizeHint().width() + 16);
        }
    }

    // A test connection reports success and leaves the dialog open.
    const std::string db = dir_.File("t.db");
    test::MakeDatabase(db, "CREATE TABLE t(v);");
    auto form = NewForm(TFormUseMode::fumTest);
    // The form has to be shown first, or the later isVisible check could not tell a dialog that
    // stayed open from one that never appeared.
    form->show();
    Fill(*form, db, "");
    Control<QPushButton>(*form, "btnConnect")->click();
    EXPECT_EQ(Text(*form, "lblConnect"), "Successful!");
    EXPECT_EQ(StatusColor(*form), QColor(0, 128, 0));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(connection_.Connected());
}

TEST_F(LogonFormTest, KeyboardAndAccessibility) {
    auto form = NewForm();
    EXPECT_TRUE(Control<QPushButton>(*form, "btnConnect")->isDefault());
    // Push buttons in a QDialog are auto-default unless told otherwise, and such a button takes
    // over Enter while it has the focus.
    for (const char* name : {"btnBrowse", "btnHelp", "btnNew"})
        EXPECT_FALSE(Control<QPushButton>(*form, name)->autoDefault()) << name << ": Enter always means Connect";
    // Every label opens its field with a mnemonic.
    for (QLabel* label : form->findChildren<QLabel*>()) {
        // The status label belongs to no field, so it has neither mnemonic nor buddy.
        if (label->objectName() == "lblConnect") continue;
        EXPECT_TRUE(label->text().contains('&')) << label->objectName().toStdString();
        // Without a buddy the mnemonic in a label's text would have no field to move the focus to.
        EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString();
    }
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Only the designed controls: the widgets' own inner parts have no names of ours.
        const QString name = w->objectName();
        // Controls that cannot take the focus are skipped, and so are names beginning with "qt_",
        // which Qt gives to its internal child widgets.
        if (w->focusPolicy() == Qt::NoFocus || name.isEmpty() || name.startsWith("qt_")) continue;
        const QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
}

// One form is taken through three states, switching mode along the way, so the accessible text
// must follow both mode changes and connection results.
TEST_F(LogonFormTest, TheConnectionStatusReachesAScreenReaderAsItChanges) {
    const std::string db = dir_.File("ok.db");
    test::MakeDatabase(db, "CREATE TABLE t(v);");
    auto form = NewForm(TFormUseMode::fumTest);
    QLabel* label = Control<QLabel>(*form, "lblConnect");
    // Name and description are joined so that one comparison checks both: the name stays
    // "Connection status" while the description carries the current state.
    const auto read = [&] {
        const QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        return a->text(QAccessible::Name).toStdString() + " | " + a->text(QAccessible::Description).toStdString();
    };
    // Each state the label shows, read where a screen reader reads it, under the label's own name.
    form->SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(read(), "Connection status | Not Connected.");
    Fill(*form, dir_.File("none.db"), "");
    // The failure also raises a message box; the fixture's hook answers it, so click returns and
    // the status can be read.
    Control<QPushButton>(*form, "btnConnect")->click();
    EXPECT_EQ(read(), "Connection status | Cannot Connect.");
    form->SetFormUseMode(TFormUseMode::fumTest);
    Fill(*form, db, "");
    Control<QPushButton>(*form, "btnConnect")->click();
    EXPECT_EQ(read(), "Connection status | Successful!");
}

TEST_F(LogonFormTest, NothingIsCutAtNormalAndLargeFonts) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        auto form = NewFormAtFontScale(scale);
        form->show();
        // Pending layout and resize events must be handled before sizes are read, or the old
        // geometry would be measured.
        QApplication::processEvents();
        EXPECT_GE(form->width(), 394);
        EXPECT_GE(form->height(), 193);
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Only direct children are measured, because geometry() is in the parent's coordinates
            // and can be compared with form->rect() for them alone.
            if (!w->isVisible() || w->parentWidget() != form.get()) continue;
            const std::string name = w->objectName().toStdString();
            EXPECT_TRUE(form->rect().contains(w->geometry())) << name;
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
            // Labels and buttons cannot scroll their text, so they need their full size hint.
            // Other controls, such as edit fields, need only their minimum.
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << name;
            }
        }
    }
}

// Also run at 150 % (QT_SCALE_FACTOR=1.5, a test of its own in CTest).
TEST_F(LogonFormTest, TheFileFieldHoldsATypicalPathAndShowsTheEndAndTheWholeOfALongerOne) {
    const QString typical = QStringLiteral("/home/someone/Documents/Marrowtab/sample.db");
    const QString longer = QStringLiteral("/home/someone/Documents/Marrowtab/exports/2024/quarterly/archive/sales.db");
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        auto form = NewFormAtFontScale(scale);
        Fill(*form, typical.toStdString(), "");
        form->show();
        QApplication::processEvents();
        auto* file = Control<QLineEdit>(*form, "edtSqliteFile");
        // The frame and the field's own margin of 2 pixels either side.
        const int frame = file->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, file);
        // What remains after both frames and margins must hold the whole path: a field 300 pixels
        // wide with a frame of 2 leaves 300 - 4 - 4 = 292 pixels for the text.
        EXPECT_GE(file->width() - 2 * frame - 4, file->fontMetrics().horizontalAdvance(typical)) << file->width();
        EXPECT_EQ(file->toolTip().toStdString(), typical.toStdString());
        // A longer path keeps its file name in view and shows whole as the tip.
        Fill(*form, longer.toStdString(), "");
        // A line edit scrolls to keep its cursor in view, so a cursor behind the last character
        // means the file name at the end is the visible part.
        EXPECT_EQ(file->cursorPosition(), longer.size());
        EXPECT_EQ(file->toolTip().toStdString(), longer.toStdString());
    }
}

// The click on Browse blocks while the file dialog is open, so the choice is queued on a timer
// beforehand and runs inside that dialog's event loop.
TEST_F(LogonFormTest, BrowseOffersSqliteFilesAndFillsTheField) {
    const std::string db = dir_.File("picked.db");
    test::MakeDatabase(db, "CREATE TABLE t(v);");
    auto form = NewForm();
    QStringList filters;
    QString suffix;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->selectFile(QString::fromStdString(db));
        // accept is protected in QFileDialog but public in QDialog, so it is called through the
        // base class. It is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    Control<QPushButton>(*form, "btnBrowse")->click();
    EXPECT_EQ(filters, QStringList{"SQLite DB Files (*.db *.db3 *.sqlite)"});
    // The default suffix is what a file dialog appends to a name typed without an extension, so
    // "sales" would become "sales.db".
    EXPECT_EQ(suffix, "db");
    EXPECT_EQ(Control<QLineEdit>(*form, "edtSqliteFile")->text().toStdString(), db);
}

TEST_F(LogonFormTest, HelpFindsTheUserGuide) {
    const QStringList candidates = ui::UserGuideCandidates();
    // The checks below index both entries, so a wrong count has to stop the test here.
    ASSERT_EQ(candidates.size(), 2);
    // The first place is relative to the program, with the ".." resolved: a program in /usr/bin
    // gives /usr/share/doc/marrowtab/user-guide.md.
    EXPECT_EQ(candidates[0],
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/marrowtab/user-guide.md"));
    EXPECT_EQ(candidates[1].toStdString(), std::string(MARROWTAB_SOURCE_DIR) + "/docs/user-guide.md");
    EXPECT_EQ(ui::FindUserGuide(candidates), candidates[1]) << "found in the source tree";
    // When no candidate exists the result is an empty string, which callers can test for.
    EXPECT_EQ(ui::FindUserGuide({QString::fromStdString(dir_.File("none.md"))}), QString());
}
