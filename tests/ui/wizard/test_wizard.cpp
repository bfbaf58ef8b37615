// The export wizards: their pages and steps, moving between pages, closing, and one export run
// from the pages to a workbook that another reader opens.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "WizardFixture.h"
#include "base/UAppServices.h"
#include "db/ULogonOption.h"
#include "engine/UConvertSession.h"
#include "excel/UExcelExportOptions.h"
#include "session/UFileDestOptions.h"
#include "support/ThirdParty.h"
#include "ui/Accessibility.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UDestSetController.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/ULogonBatchFileCreateDlg.h"
#include "ui/wizard/URadioGroup.h"
#include "ui/wizard/USessionSaveDlg.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui/wizard/UWizardStepList.h"

using namespace mt;
using namespace mt::ui;

namespace {

// Stands in for the desktop's program: records the files it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Local paths in the order they were opened, so they compare directly with the paths the tests
    // build.
    std::vector<std::string> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url.toLocalFile().toStdString()); }
};

// What one kind of export must look like. Pages are class names in page order and steps are
// "name=comment"; page i belongs to step i, so both lists of a kind have the same length.
struct KindCase {
    const char* convertType;
    const char* caption;
    std::vector<std::string> pages;
    std::vector<std::string> steps;
};

// The last kind has five pages, the others four. Tests that loop over this table therefore ask for
// the last page to get the run page, and use index 3 only where the kind is fixed to one with four
// pages.
const KindCase kKinds[] = {
    {"TableToExcel",
     "Export Table To Excel",
     {"TOpenTableDlg", "TSaveExcelDlg", "TSimpleSummaryDlg", "TOutputDlg"},
     {"Source=Config Source", "Target=Set Target", "Summary=Summary", "Convert=Convert Data"}},
    {"QueryToExcel",
     "Export Query To Excel",
     {"TOpenQueryDlg", "TSaveExcelDlg", "TSimpleSummaryDlg", "TOutputDlg"},
     {"Source=Config Source", "Target=Set Target", "Summary=Summary", "Convert=Convert Data"}},
    {"TableSetToExcel",
     "Export Similar Tables To 1 Sheet",
     {"TSelectSourceDBSchemaDlg", "TSaveExcelDlg", "TSimpleSummaryDlg", "TOutputAllDlg"},
     {"Open Source=Open Source Set", "Target=Set Target", "Summary=Summary", "Convert=Convert Data"}},
    {"TableSetToExcelSet",
     "Export Tables To Excel",
     {"TSelectSourceDBSchemaDlg", "TSaveExcelSetEnhanceDlg", "TItemMapDlg", "TSimpleSummaryDlg", "TOutputAllDlg"},
     {"Open Source=Open Source Set", "Target=Set Target Set", "Map=Map Items", "Summary=Summary",
      "Convert=Convert Data"}},
};

// Returns the shown pages in page order. Comparing the whole list with one page proves two things
// at once: that this page is shown and that no other is still open beside it. The pages stay the
// wizard's; only pointers are copied.
std::vector<TWizardDlg*> Visible(const TConvertWizard& wizard) {
    std::vector<TWizardDlg*> shown;
    for (TWizardDlg* p : wizard.Pages())
        if (p->isVisible()) shown.push_back(p);
    return shown;
}

// Looks through all descendants of the page, not just its direct children. ASSERT cannot be used
// in a function that returns a value, so a missing control is recorded as a failure with its name
// and page, and null is returned.
template <typename T>
T* Control(TWizardDlg* page, const char* name) {
    T* control = page->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name << " on " << page->objectName().toStdString();
    return control;
}

}  // namespace

using WizardTest = test::WizardFixture;

TEST_F(WizardTest, EachKindHasItsPagesAndStepsAndEveryPageShowsItsOwnStep) {
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.convertType);
        auto wizard = NewConvertWizard(kind.convertType);
        std::vector<std::string> pages, steps;
        for (TWizardDlg* p : wizard->Pages()) pages.push_back(p->ClassName());
        for (const auto& [name, comment] : wizard->Steps()) steps.push_back(name + "=" + comment);
        EXPECT_EQ(pages, kind.pages);
        EXPECT_EQ(steps, kind.steps);
        for (std::size_t i = 0; i < wizard->Pages().size(); ++i) {
            TWizardDlg* page = wizard->Pages()[i];
            EXPECT_EQ(page->StepImage()->Count(), static_cast<int>(steps.size()));
            EXPECT_EQ(page->StepImage()->Current(), static_cast<int>(i));
            // Every page names its step and the export it belongs to.
            EXPECT_EQ(page->windowTitle().toStdString(), wizard->Steps()[i].first + " - " + kind.caption);
        }
        // Nothing comes before the first page.
        TWizardDlg* first = wizard->Pages().front();
        // A button on a hidden page is never visible, so the page has to be shown before the check
        // on Back means anything.
        first->show();
        EXPECT_FALSE(first->BackButton()->isVisible());
        first->hide();
    }
}

TEST_F(WizardTest, NextValidatesTheSourceAndBackReturnsWithTheChoiceKept) {
    auto wizard = NewConvertWizard("TableToExcel");
    TWizardDlg* source = wizard->Pages()[0];
    TWizardDlg* dest = wizard->Pages()[1];
    source->show();
    auto* table = Control<QComboBox>(source, "cbbSourceTable");
    // SQLite has no schemas: the schema box is hidden, "Show Views" adds the views.
    EXPECT_FALSE(Control<QComboBox>(source, "cbbSourceSchema")->isVisible());
    // The fixture's database holds the tables "orders" and "people" and the view "rich", hence 2
    // entries now and 3 once views are shown.
    EXPECT_EQ(table->count(), 2);
    Control<QCheckBox>(source, "chkShowViews")->setChecked(true);
    EXPECT_EQ(table->count(), 3);

    // Index -1 clears the choice, so Next finds no table name. The page must give its message and
    // stay, with the target page still hidden.
    table->setCurrentIndex(-1);
    source->NextButton()->click();
    EXPECT_EQ(messages, std::vector<std::string>{"choice or input table name"});
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{source});

    table->setCurrentText("people");
    // The sample grid shows the table's first rows.
    auto* grid = Control<QTableWidget>(source, "grdData");
    // "people" has three rows: Ann, Bob and Cy. Column 0 of the sample grid holds the row numbers,
    // so "id" is in column 1 and "name" in column 2.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text().toStdString(), "name");
    source->NextButton()->click();
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{dest});
    // The column map lists the table's columns.
    EXPECT_EQ(Control<QTableWidget>(dest, "grdFields")->rowCount(), 3);
    dest->BackButton()->click();
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{source});
    EXPECT_EQ(table->currentText().toStdString(), "people");
    source->close();
}

// The page has two ways to fail here: its own message box, which is wanted once, and an exception
// that reaches the application's handler, which is not wanted at all. The two counters, messages
// and reports, keep them apart.
TEST_F(WizardTest, ATypedTableNameIsReadOnlyOnceItNamesATableOrView) {
    int reports = 0;
    // The handler refers to a local variable, so it has to be taken away again before the test
    // returns. An exception that leaves a page's own code would be counted here.
    SetApplicationExceptionHandler([&reports](const std::string&) { ++reports; });
    auto wizard = NewConvertWizard("TableToExcel");
    TWizardDlg* source = wizard->Pages()[0];
    TWizardDlg* dest = wizard->Pages()[1];
    source->show();
    auto* table = Control<QComboBox>(source, "cbbSourceTable");
    auto* grid = Control<QTableWidget>(source, "grdData");
    // Keys are sent one by one, so the page sees each unfinished name, such as "peopl", just as
    // when a user types. Setting the text in one go would skip those states, and they are the
    // point of this test.
    const auto retype = [table](const char* text) {
        table->lineEdit()->clear();
        QTest::keyClicks(table->lineEdit(), text);
    };

    // No query for a name that is not one yet, and no letter lost.
    retype("xyz");
    EXPECT_EQ(table->currentText().toStdString(), "xyz");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(messages.empty());
    // Next with a name the database does not have: the page's own message.
    source->NextButton()->click();
    EXPECT_EQ(messages, std::vector<std::string>{"Source DB Table: \"xyz\" not exists."});
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{source});

    // A listed name is read as soon as it is typed.
    retype("people");
    // Filled by the last letter alone, without Next and without leaving the box.
    EXPECT_EQ(grid->rowCount(), 3);
    // A view the list hides (Show Views is off) is still a source.
    retype("rich");
    source->NextButton()->click();
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{dest});
    EXPECT_EQ(reports, 0);
    // The one message is still that for "xyz"; neither "people" nor "rich" added another.
    EXPECT_EQ(messages.size(), 1u);
    SetApplicationExceptionHandler({});
    source->close();
}

// One wizard is built for each page of each kind, because closing a page ends the wizard it
// belongs to. The trace names the kind and the index of the closed page.
TEST_F(WizardTest, ClosingAnyPageClosesTheWholeWizard) {
    for (const KindCase& kind : kKinds) {
        for (std::size_t closed = 0; closed < kind.pages.size(); ++closed) {
            SCOPED_TRACE(std::string(kind.convertType) + " page " + std::to_string(closed));
            auto wizard = NewConvertWizard(kind.convertType);
            // All pages are opened together, which a user never sees. With just one open, closing
            // it would leave none visible whether or not the others were told to close.
            for (TWizardDlg* p : wizard->Pages()) p->show();
            TWizardDlg* page = wizard->Pages()[closed];
            // A page may have no Cancel button, in which case CancelButton gives null and the
            // window itself is closed.
            if (page->CancelButton()) page->CancelButton()->click();
            else page->close();
            EXPECT_TRUE(Visible(*wizard).empty());
        }
    }
}

TEST_F(WizardTest, StartReturnsWhenTheUserCancels) {
    auto wizard = NewConvertWizard("QueryToExcel");
    TWizardDlg* first = wizard->Pages().front();
    bool shownModal = false;
    // Start does not return while the wizard is open, so the click must be queued beforehand; the
    // zero timer fires once Start runs its event loop. Visibility and modality are noted inside
    // the callback because both are gone by the time Start returns.
    QTimer::singleShot(0, [&] {
        shownModal = first->isVisible() && first->isModal();
        first->CancelButton()->click();
    });
    wizard->Start();
    EXPECT_TRUE(shownModal);
    EXPECT_TRUE(Visible(*wizard).empty());
}

TEST_F(WizardTest, AQueryOfBlanksIsRefused) {
    auto wizard = NewConvertWizard("QueryToExcel");
    TWizardDlg* source = wizard->Pages()[0];
    // Blanks and line breaks only: the text is not empty, so a plain test for an empty string
    // would let it through to the database.
    Control<QPlainTextEdit>(source, "edtSql")->setPlainText("   \n  ");
    source->NextButton()->click();
    EXPECT_EQ(messages, std::vector<std::string>{"Please input query."});
    EXPECT_FALSE(wizard->Pages()[1]->isVisible());
}

// One wizard goes through four queries in turn, and messages is never cleared. Its size therefore
// tells the story: empty through the first two queries, 2 after the refused one, and still 2 when
// the corrected one has gone through.
TEST_F(WizardTest, ATypedQueryIsReadOnNextOrOnLeavingTheBoxAndItsErrorsAreThePagesOwn) {
    int reports = 0;
    SetApplicationExceptionHandler([&reports](const std::string&) { ++reports; });
    auto wizard = NewConvertWizard("QueryToExcel");
    TWizardDlg* source = wizard->Pages()[0];
    TWizardDlg* dest = wizard->Pages()[1];
    source->show();
    auto* sql = Control<QPlainTextEdit>(source, "edtSql");
    auto* data = Control<QTableWidget>(source, "grdData");
    auto* fields = Control<QTableWidget>(dest, "grdFields");
    const auto retype = [sql](const char* text) {
        sql->clear();
        QTest::keyClicks(sql, text);
    };
    // The event is sent straight to the box, so the page's reaction does not depend on the test
    // window really having the keyboard focus.
    const auto leaveBox = [sql] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(sql, &out);
    };
    // The sample grid's column titles after the row numbers, and the field map's source names.
    const auto titles = [data] {
        std::vector<std::string> names;
        for (int c = 1; c < data->columnCount(); ++c)
            names.push_back(data->horizontalHeaderItem(c)->text().toStdString());
        return names;
    };
    // Row r of the field map is one field: column 0 carries the check box, column 1 the source
    // name read here, and column 2 the name in the target.
    const auto sources = [fields] {
        std::vector<std::string> names;
        for (int r = 0; r < fields->rowCount(); ++r) names.push_back(fields->item(r, 1)->text().toStdString());
        return names;
    };

    // Typed and Next, without Show Data: the target lists the query's fields.
    retype("select id, name from people");
    EXPECT_NO_THROW(source->NextButton()->click());
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{dest});
    ASSERT_EQ(fields->rowCount(), 2);
    // The target page needs a file and a sheet name before its Next goes on to the summary.
    Control<TFileNameEdit>(dest, "edtDataFile")->SetFileName(dir.File("q.xlsx"));
    Control<QComboBox>(dest, "cbbSheetName")->setEditText("Q");
    // A field left out stays out while the query is the same.
    fields->item(1, 0)->setCheckState(Qt::Unchecked);
    dest->BackButton()->click();
    source->NextButton()->click();
    // Going back and forward with the same query must not rebuild the map; a rebuilt one would
    // have this field ticked again.
    EXPECT_EQ(fields->item(1, 0)->checkState(), Qt::Unchecked);
    dest->NextButton()->click();
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{wizard->Pages()[2]});
    EXPECT_EQ(messages, std::vector<std::string>{});
    wizard->Pages()[2]->BackButton()->click();
    dest->BackButton()->click();

    // Leaving the box shows the new query's rows; Next then lists its fields, all taken.
    retype("select born, name, id from people");
    leaveBox();
    // Three fields and the column of row numbers in front of them.
    ASSERT_EQ(data->columnCount(), 4);
    EXPECT_EQ(titles(), (std::vector<std::string>{"born", "name", "id"}));
    source->NextButton()->click();
    ASSERT_EQ(fields->rowCount(), 3);
    EXPECT_EQ(sources(), (std::vector<std::string>{"born", "name", "id"}));
    // "name" was row 1 in the first query too, and was unticked there. Finding it ticked proves
    // that a new query starts a new map, carrying nothing over by position or by name.
    EXPECT_EQ(fields->item(1, 0)->checkState(), Qt::Checked);
    dest->BackButton()->click();

    // A query the database refuses: leaving the box says nothing yet; Next and Show Data say
    // what the database said, on the page, which stays.
    retype("select nope from people");
    leaveBox();
    EXPECT_EQ(messages, std::vector<std::string>{});
    // Next and Show Data each add one message, which gives the 2 counted below. A refusal must end
    // in the page's message box; an exception out of the click would fail here.
    EXPECT_NO_THROW(source->NextButton()->click());
    EXPECT_NO_THROW(Control<QPushButton>(source, "btnGetFields")->click());
    ASSERT_EQ(messages.size(), 2u);
    // Only SQLite's own words are looked for, so the text around them is free to change. The
    // second message must then equal the first, whichever button led to it.
    EXPECT_NE(messages[0].find("no such column: nope"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_EQ(kinds, (std::vector<support::TMessageKind>(2, support::TMessageKind::mkRefusal)));
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{source});
    EXPECT_EQ(reports, 0);
    // Put right, the query goes through.
    retype("select name from people");
    source->NextButton()->click();
    EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{dest});
    EXPECT_EQ(sources(), std::vector<std::string>{"name"});
    EXPECT_EQ(messages.size(), 2u);
    SetApplicationExceptionHandler({});
    dest->close();
}

// The test has three parts: a run from the pages that also saves a session, a run of a copy of
// that session from the command line, and a new wizard that opens the saved session. The block
// around the first part destroys its wizard, so the later parts can only draw on the files.
TEST_F(WizardTest, AnExportRunFromThePagesWritesTheWorkbookAndItsSessionReopensAtTheSummary) {
    const std::string out = dir.File("people.xlsx");
    const std::string sessionFile = dir.File("people.uld");
    {
        auto wizard = NewConvertWizard("TableToExcel");
        auto& pages = wizard->Pages();
        pages[0]->show();
        Control<QComboBox>(pages[0], "cbbSourceTable")->setCurrentText("people");
        pages[0]->NextButton()->click();
        Control<TFileNameEdit>(pages[1], "edtDataFile")->SetFileName(out);
        Control<QComboBox>(pages[1], "cbbSheetName")->setEditText("People");
        pages[1]->NextButton()->click();
        // The summary page is shown only if the target page accepted its input, so the test stops
        // here instead of reading an unfinished page.
        ASSERT_TRUE(pages[2]->isVisible());
        const std::string summary = Control<QPlainTextEdit>(pages[2], "memSummary")->toPlainText().toStdString();
        EXPECT_NE(summary.find("From : "), std::string::npos) << summary;
        // The export runs inside this click. When the click returns, the workbook is written and
        // the run page is in its state after the run, so the checks below need no waiting.
        pages[2]->NextButton()->click();
        auto* run = dynamic_cast<TConvertDlg*>(pages[3]);
        ASSERT_TRUE(run->isVisible());
        // After the run only Stop is off again.
        EXPECT_FALSE(run->StopButton()->isEnabled());
        EXPECT_TRUE(run->CloseButton()->isEnabled());
        EXPECT_TRUE(run->ViewButton()->isEnabled());
        std::vector<std::string> cells;
        // rfind with position 0 tests for a prefix. ENTRY lines are dropped, and so are the cells
        // of column C, which is "born"; what is left is the sheet line and the columns "id" and
        // "name".
        for (const std::string& line : test::ReadXlsxWithOpenpyxl(out))
            if (line.rfind("ENTRY", 0) != 0 && line.rfind("C", 0) != 0) cells.push_back(line);
        const std::vector<std::string> expected{"SHEET\tPeople", "A1\ts\t'id'",  "B1\ts\t'name'",
                                                "A2\tn\t1",      "B2\ts\t'Ann'", "A3\tn\t2",
                                                "B3\ts\t'Bob'",  "A4\tn\t3",     "B4\ts\t'Cy'"};
        EXPECT_EQ(cells, expected) << Control<QPlainTextEdit>(run, "memOutput")->toPlainText().toStdString();
        // Replaces the question for a file name by a fixed answer, so that Save opens no dialog
        // that would wait for a user.
        wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return sessionFile; });
        run->SaveButton()->click();
        ASSERT_TRUE(std::filesystem::exists(sessionFile));
        // "View" hands the workbook to the desktop.
        UrlCatcher catcher;
        // From here on file URLs go to the catcher instead of the desktop. The handler is removed
        // right after the click because the catcher lives only to the end of this block.
        QDesktopServices::setUrlHandler("file", &catcher, "Open");
        run->ViewButton()->click();
        QDesktopServices::unsetUrlHandler("file");
        EXPECT_EQ(catcher.urls, std::vector<std::string>{out});
        run->close();
    }
    // The saved session runs from the command line to the same cells.
    const std::string again = dir.File("again.xlsx");
    // The session names its output file. Pointing the copy at another file keeps the comparison
    // below from setting a workbook against itself. The path must stand in the session exactly as
    // it was typed: otherwise find gives npos and replace throws out_of_range.
    std::string text = test::ReadText(sessionFile);
    text.replace(text.find(out), out.size(), again);
    const std::string copy = dir.File("again.uld");
    test::WriteText(copy, text);
    const test::ProcessResult cli = test::RunProcess(MARROWTAB_BIN, {"session=" + copy, "sqlite_database=" + database});
    ASSERT_EQ(cli.exitCode, 0) << cli.output;
    // Unlike the filter above, this keeps column C, so the two workbooks are compared in full,
    // dates included.
    auto cellsOf = [](const std::string& file) {
        std::vector<std::string> lines;
        for (const std::string& line : test::ReadXlsxWithOpenpyxl(file))
            if (line.rfind("ENTRY", 0) != 0) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(cellsOf(again), cellsOf(out));
    auto wizard = NewConvertWizard("TableToExcel");
    // StartWithSession blocks as Start does, so the steps are queued first. The wizard must open
    // at the summary, and walking back shows that the pages before it were filled from the session
    // too. The close at the end is what lets StartWithSession return.
    QTimer::singleShot(0, [&] {
        auto& pages = wizard->Pages();
        EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{pages[2]});
        pages[2]->BackButton()->click();
        EXPECT_EQ(Control<TFileNameEdit>(pages[1], "edtDataFile")->FileName(), out);
        pages[1]->BackButton()->click();
        EXPECT_EQ(Control<QComboBox>(pages[0], "cbbSourceTable")->currentText().toStdString(), "people");
        pages[0]->close();
    });
    wizard->StartWithSession(sessionFile);
    EXPECT_TRUE(Visible(*wizard).empty());
}

namespace {

// Moves a new wizard of the kind to its page `index`, choosing "people" (or every table) first.
void GoTo(TConvertWizard& wizard, std::size_t index) {
    auto& pages = wizard.Pages();
    pages[0]->show();
    // findChild is used and not Control, because a kind has a table box, a query box or neither,
    // and a missing one is no failure here. The kinds for table sets have neither and go on with
    // the tables ticked at the start.
    if (auto* table = pages[0]->findChild<QComboBox*>("cbbSourceTable")) table->setCurrentText("people");
    if (auto* sql = pages[0]->findChild<QPlainTextEdit*>("edtSql")) sql->setPlainText("select * from people");
    for (std::size_t i = 0; i < index; ++i) {
        pages[i]->NextButton()->click();
        // Reaching page 2, for example, means clicking Next on pages 0 and 1. An ASSERT leaves
        // only this function, not the test that called it; the message says which page of which
        // kind did not open.
        ASSERT_TRUE(pages[i + 1]->isVisible())
            << "page " << i + 1 << " of " << wizard.Session().TypeOptions().convertType;
    }
}

// One way to spoil a page. GoTo first brings the wizard to the page numbered here with input it
// accepts, then edit changes a single thing, so the message that follows can only come from that
// change.
struct RefusalCase {
    const char* name;
    const char* convertType;
    std::size_t page;
    std::function<void(TWizardDlg*, const std::string& dir)> edit;
    std::string message;  // "<dir>" stands for the test's folder
};

}  // namespace

TEST_F(WizardTest, EachPageRefusesWhatCannotRunAndStays) {
    const std::string missing = dir.File("no/such/folder");
    // In "two columns of one name", row 1 and column 2 of the map is the target name of the second
    // field. Set to "id", it equals that of the first field, hence #2 against #1: the message
    // counts fields from 1 while the grid counts rows from 0.
    const RefusalCase cases[] = {
        {"no table chosen", "TableSetToExcel", 0,
         [](TWizardDlg* p, const std::string&) { p->findChild<QPushButton*>("btnSelectNone")->click(); },
         "Please select items."},
        {"no file name", "TableToExcel", 1,
         [](TWizardDlg* p, const std::string&) { p->findChild<TFileNameEdit*>("edtDataFile")->SetFileName(""); },
         "Please input data file name."},
        {"file in a missing folder", "TableToExcel", 1,
         [](TWizardDlg* p, const std::string& d) {
             // The parent folders do not exist, so the file cannot be created, and the message
             // ends with the system's own reason.
             p->findChild<TFileNameEdit*>("edtDataFile")->SetFileName(d + "/no/such/folder/x.xlsx");
         },
         "Can not create data file \"<dir>/no/such/folder/x.xlsx\" : No such file or directory"},
        {"no sheet name", "QueryToExcel", 1,
         [](TWizardDlg* p, const std::string&) { p->findChild<QComboBox*>("cbbSheetName")->setEditText(""); },
         "choice or input sheet name"},
        {"no column", "TableToExcel", 1,
         [](TWizardDlg* p, const std::string&) { p->findChild<QPushButton*>("btnSelectNone")->click(); },
         "please select table fields."},
        {"two columns of one name", "TableToExcel", 1,
         [](TWizardDlg* p, const std::string&) { p->findChild<QTableWidget*>("grdFields")->item(1, 2)->setText("id"); },
         "field #2 should not same as field #1 please change it."},
        {"no folder for a file per table", "TableSetToExcelSet", 1,
         [](TWizardDlg* p, const std::string&) { p->findChild<TFileNameEdit*>("edtDataFolder")->SetFileName(""); },
         "Please choice data file folder."},
        {"missing folder for a file per table", "TableSetToExcelSet", 1,
         [](TWizardDlg* p, const std::string& d) {
             p->findChild<TFileNameEdit*>("edtDataFolder")->SetFileName(d + "/no/such/folder");
         },
         "Directory \"<dir>/no/such/folder\" not exists."},
        {"no file for a sheet per table", "TableSetToExcelSet", 1,
         [](TWizardDlg* p, const std::string&) {
             // Item 1 stores all tables in one workbook, a sheet for each. It has to be chosen
             // before the file name is emptied, since with the starting choice the page asks for a
             // folder instead.
             p->findChild<TRadioGroup*>("rgStoreType")->SetItemIndex(1);
             p->findChild<TFileNameEdit*>("edtDataFile")->SetFileName("");
         },
         "Please choice data file."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture keeps adding to one list, and each case expects exactly one message.
        messages.clear();
        auto wizard = NewConvertWizard(c.convertType);
        GoTo(*wizard, c.page);
        TWizardDlg* page = wizard->Pages()[c.page];
        c.edit(page, dir.Path());
        page->NextButton()->click();
        std::string expected = c.message;
        // 5 is the length of "<dir>". Only the first occurrence is replaced, which is enough as no
        // message above has it twice; messages without it stay as they are.
        if (const auto at = expected.find("<dir>"); at != std::string::npos) expected.replace(at, 5, dir.Path());
        EXPECT_EQ(messages, std::vector<std::string>{expected});
        // The refused page is still the only one open: Next neither moved on nor closed it.
        EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{page});
        page->close();
    }
}

// Tables that go into one sheet share the header of the first, so unlike columns call for a
// question. The cases cover unlike tables, alike ones, a single table, and the kind that gives
// each table a sheet or file of its own.
TEST_F(WizardTest, SimilarTablesOfOtherColumnsAreNamedAndAskedAbout) {
    struct Case {
        const char* convertType;
        std::vector<std::string> tables;  // checked, in grid order
        bool asked;
    };
    // "rich" is a view over "orders" with the same columns, so that pair raises no question, and a
    // single table has nothing to be compared with.
    const Case cases[] = {
        {"TableSetToExcel", {"orders", "people"}, true},
        {"TableSetToExcel", {"orders", "rich"}, false},
        {"TableSetToExcel", {"people"}, false},
        // One sheet or file per table: each keeps its own header.
        {"TableSetToExcelSet", {"orders", "people"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.convertType) + " " + c.tables.front() + " +" + std::to_string(c.tables.size()));
        // Both answers are tried in each case. Where no question is expected, the answer must make
        // no difference and the wizard must move on with either.
        for (const bool yes : {false, true}) {
            questions.clear();
            answerYes = yes;
            auto wizard = NewConvertWizard(c.convertType);
            TWizardDlg* source = wizard->Pages()[0];
            source->show();
            Control<QCheckBox>(source, "chkShowViews")->setChecked(true);
            auto* list = Control<QTableWidget>(source, "grdTableList");
            // Every row is set one way or the other, so the result does not depend on which tables
            // the page ticks at the start. Column 0 has the check box and column 1 the name.
            for (int row = 0; row < list->rowCount(); ++row) {
                const std::string name = list->item(row, 1)->text().toStdString();
                const bool chosen = std::find(c.tables.begin(), c.tables.end(), name) != c.tables.end();
                list->item(row, 0)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
            }
            source->NextButton()->click();
            if (c.asked) {
                ASSERT_EQ(questions.size(), 1u);
                // "orders" comes first in the grid, so the others are measured against it. It has
                // id, person and total, while "people" has id, name and born: only id is shared,
                // which gives the two lists in the message.
                EXPECT_EQ(questions[0],
                          "These tables do not have the columns of \"orders\"; their rows would be written by position "
                          "under its header:\r\n\r\npeople: lacks person, total; has name, born\r\n\r\n"
                          "Export them into one sheet all the same?");
            } else {
                // The text after << is evaluated only when the check fails, so front() is not
                // called on an empty list.
                EXPECT_TRUE(questions.empty()) << questions.front();
            }
            // No keeps the user on the table list.
            EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{wizard->Pages()[c.asked && !yes ? 0 : 1]});
            // Visible returns a list of its own, so closing the pages while looping over it does
            // not disturb the loop.
            for (TWizardDlg* p : Visible(*wizard)) p->close();
        }
    }
}

// Each case types the same name twice. The first time the field is left, and the page must show
// the completed name; the second time Next is clicked straight away. Then the export runs, and the
// folder must hold the one expected file, readable by another program.
TEST_F(WizardTest, WhatIsWrittenIsTheFileTypeChosen) {
    struct Case {
        const char* convertType;
        int fileType;  // on the set page: 0 Xls, 1 Xlsx; -1 the one-table page
        const char* typed;
        const char* written;
        const char* fileTypeAfter;
    };
    // A typed extension wins over the radio group: "several.xlsx" with Xls chosen stays .xlsx and
    // moves the group to Xlsx. Without an extension the group decides, so "several" becomes
    // several.xls or several.xlsx. The one-table page, run here without such a group, adds .xls.
    const Case cases[] = {
        {"TableSetToExcelSet", 1, "several", "several.xlsx", "Xlsx (Excel 2007)"},
        {"TableSetToExcelSet", 0, "several", "several.xls", "Xls (Excel)"},
        {"TableSetToExcelSet", 0, "several.xlsx", "several.xlsx", "Xlsx (Excel 2007)"},
        {"TableSetToExcelSet", 1, "several.xls", "several.xls", "Xls (Excel)"},
        {"TableToExcel", -1, "several", "several.xls", ""},
        {"TableToExcel", -1, "several.xlsx", "several.xlsx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.convertType) + " " + c.typed + " " + std::to_string(c.fileType));
        // c is a reference into the array, so &c - cases is the index of the case. Each case gets
        // a folder of its own, t0 to t5, and the listing at the end sees only its files.
        const std::string folder = dir.File(std::string("t") + std::to_string(&c - cases));
        std::filesystem::create_directories(folder);
        auto wizard = NewConvertWizard(c.convertType);
        GoTo(*wizard, 1);
        TWizardDlg* page = wizard->Pages()[1];
        auto* file = Control<TFileNameEdit>(page, "edtDataFile");
        if (c.fileType >= 0) {
            // The file box and the file type are set up for one workbook with a sheet per table,
            // which is item 1 of the store type.
            Control<TRadioGroup>(page, "rgStoreType")->SetItemIndex(1);
            Control<TRadioGroup>(page, "rgFileType")->SetItemIndex(c.fileType);
        }
        file->LineEdit()->clear();
        page->activateWindow();
        file->LineEdit()->setFocus();
        QTest::keyClicks(file->LineEdit(), QString::fromStdString(folder + "/" + c.typed));
        // Leaving the field shows the name that will be written.
        emit file->LineEdit()->editingFinished();
        // With type 1 and "several" typed, the box must now read several.xlsx inside the case's
        // folder.
        EXPECT_EQ(file->FileName(), folder + "/" + c.written);
        if (c.fileType >= 0) {
            EXPECT_EQ(Control<TRadioGroup>(page, "rgFileType")->ItemText().toStdString(), c.fileTypeAfter);
        }
        // And Next without leaving it does the same.
        file->LineEdit()->clear();
        // This time no editingFinished is sent, so Next has to complete the name by itself.
        QTest::keyClicks(file->LineEdit(), QString::fromStdString(folder + "/" + c.typed));
        // Clicks Next on every page from the target page to the one before the run page: pages 1
        // and 2 of the one-table wizard, pages 1, 2 and 3 of the set's. The last click runs the
        // export.
        for (std::size_t i = 1; i + 1 < wizard->Pages().size(); ++i) wizard->Pages()[i]->NextButton()->click();
        ASSERT_TRUE(wizard->Pages().back()->isVisible());
        wizard->Pages().back()->close();
        std::vector<std::string> names;
        // Copies ending in .bak are left out. Anything else counts, so a leftover file under the
        // name as typed, or with the other extension, would make the list too long.
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() != ".bak") names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.written});
        const std::string written = folder + "/" + c.written;
        // The reader is picked by the extension. openpyxl cannot read the old binary format, so an
        // .xls workbook written under an .xlsx name would fail here.
        const auto cells = std::string(c.written).ends_with(".xlsx") ? test::ReadXlsxWithOpenpyxl(written)
                                                                     : test::ReadXlsWithXlrd(written);
        EXPECT_NE(std::find_if(cells.begin(), cells.end(),
                               [](const std::string& l) { return l.rfind("SHEET\tpeople", 0) == 0; }),
                  cells.end());
    }
}

// The file name drives three other controls: the sheet list, the limit of records per sheet and
// Replace. The test changes the name and watches each of them follow.
TEST_F(WizardTest, TheExcelPageFollowsTheFileChosen) {
    auto wizard = NewConvertWizard("TableToExcel");
    GoTo(*wizard, 1);
    TWizardDlg* page = wizard->Pages()[1];
    auto* file = Control<TFileNameEdit>(page, "edtDataFile");
    auto* sheet = Control<QComboBox>(page, "cbbSheetName");
    auto* records = Control<QSpinBox>(page, "edtRecordsPerSheet");
    auto* replace = Control<QCheckBox>(page, "chkNewFile");
    // The source's name is offered, lower-cased, as the file; and as typed as the sheet.
    EXPECT_EQ(std::filesystem::path(file->FileName()).filename().string(), "people.xls");
    EXPECT_EQ(sheet->currentText().toStdString(), "people");
    // No people.xls exists at the proposed place, so there is nothing to replace.
    EXPECT_FALSE(replace->isEnabled());

    // typed is the number entered and kept the number the box must hold afterwards; message is
    // null where the number fits. 65536 and 1048576 are the rows an .xls and an .xlsx sheet can
    // hold. The .xlsm name is held to the smaller limit.
    struct Case {
        const char* fileName;
        int typed;
        int kept;
        const char* message;
    } cases[] = {{"out.xls", 100000, 65536, "xls file sheet max records 65536."},
                 {"out.xlsm", 100000, 65536, "xls file sheet max records 65536."},
                 {"out.xlsx", 100000, 100000, nullptr},
                 {"out.xlsx", 2000000, 1048576, "xlsx file sheet max records 1048576."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + " " + std::to_string(c.typed));
        messages.clear();
        file->SetFileName(dir.File(c.fileName));
        // The file is set before the number because the limit comes from the file's extension.
        // 100000 is cut to 65536 for out.xls with one message, but is kept without a word for
        // out.xlsx, being below 1048576.
        records->setValue(c.typed);
        EXPECT_EQ(records->value(), c.kept);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // Another file name resets the limit to the format's, whatever was typed.
    records->setValue(500);
    file->SetFileName(dir.File("again.xlsx"));
    // 500 was within the limit and is still replaced: a new name starts again from the limit of
    // its format.
    EXPECT_EQ(records->value(), 1048576);

    // An existing workbook: only its sheets with cells are listed, and Replace is offered.
    file->SetFileName(std::string(MARROWTAB_TEST_DATA) + "/marrowtab-small.xlsx");
    // itemText(0) is read next, so the test stops if the list is empty or holds more than the one
    // sheet expected.
    ASSERT_EQ(sheet->count(), 1);
    EXPECT_EQ(sheet->itemText(0).toStdString(), "Data");
    EXPECT_TRUE(replace->isEnabled());
    page->close();
}

// Both Excel pages offer the workbook options as named check boxes, reached with the keyboard,
// saved to the session and shown again when it is opened.
TEST_F(WizardTest, TheExcelPagesOfferTheWorkbookOptions) {
    // Both pages have boxes of the same names, so one pass serves both. The extension differs
    // because each kind has its own for its session files.
    struct Case {
        const char* convertType;
        const char* extension;
    } cases[] = {{"TableToExcel", "uld"}, {"TableSetToExcelSet", "ula"}};
    // The object name by which the box is found, and the name a screen reader is given for it.
    const std::vector<std::pair<const char*, const char*>> boxes = {
        {"chkDateCells", "Date Cells"}, {"chkHeaderStyle", "Header Style"}, {"chkFitColumns", "Fit Columns"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convertType);
        auto wizard = NewConvertWizard(c.convertType);
        GoTo(*wizard, 1);
        TWizardDlg* page = wizard->Pages()[1];
        for (const auto& [name, accessible] : boxes) {
            SCOPED_TRACE(name);
            auto* box = Control<QCheckBox>(page, name);
            EXPECT_TRUE(box->isVisible());
            EXPECT_FALSE(box->isChecked()) << "off unless asked for";
            EXPECT_EQ(box->accessibleName().toStdString(), accessible);
            // In Qt an ampersand in a button's text marks the letter that works with Alt.
            EXPECT_NE(box->text().indexOf('&'), -1) << "a mnemonic";
            // A bit test and not a comparison, since a policy such as StrongFocus includes Tab
            // along with the mouse click.
            EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);
            // Reached by Tab from the page's first control.
            bool reached = false;
            // The focus chain is a ring, so the walk ends when it comes back to the page. It
            // proves that the box is in the ring, and the policy check above that Tab stops at it.
            for (QWidget* w = page->nextInFocusChain(); w && w != page && !reached; w = w->nextInFocusChain())
                reached = w == box;
            EXPECT_TRUE(reached);
        }
        // Two boxes are ticked and Header Style is left alone, so the file can show both how a
        // ticked option is written and that an unticked one is not written at all.
        Control<QCheckBox>(page, "chkDateCells")->setChecked(true);
        Control<QCheckBox>(page, "chkFitColumns")->setChecked(true);
        // Takes what the pages show into the session's options. It has to come before SaveOptions,
        // which writes the session and not the controls.
        wizard->ViewConfiguration().SaveAll();
        const std::string file = dir.File(std::string("options.") + c.extension);
        wizard->Session().SaveOptions(file);
        const std::string text = test::ReadText(file);
        EXPECT_NE(text.find("DateCells=1"), std::string::npos) << text;
        EXPECT_NE(text.find("FitColumns=1"), std::string::npos) << text;
        EXPECT_EQ(text.find("HeaderStyle"), std::string::npos) << text;
        page->close();

        // A second wizard, whose boxes start unticked, so the ticks found below can only come from
        // the file.
        auto again = NewConvertWizard(c.convertType);
        again->ViewConfiguration().LoadSession(file);
        TWizardDlg* loaded = again->Pages()[1];
        EXPECT_TRUE(Control<QCheckBox>(loaded, "chkDateCells")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(loaded, "chkHeaderStyle")->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(loaded, "chkFitColumns")->isChecked());
        loaded->close();
    }
}

TEST_F(WizardTest, TheFilePageStartsInTheDocumentsFolderAndTicksReplaceOnlyForAFileThatExists) {
    const std::string documents = test::TestHome() + "/Documents";
    // The folder is removed first, so finding it later proves that opening the page made it.
    std::filesystem::remove_all(documents);
    auto wizard = NewConvertWizard("TableToExcel");
    GoTo(*wizard, 1);
    TWizardDlg* page = wizard->Pages()[1];
    auto* file = Control<TFileNameEdit>(page, "edtDataFile");
    auto* replace = Control<QCheckBox>(page, "chkNewFile");
    EXPECT_EQ(file->FileName(), documents + "/people.xls");
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    // A new file: nothing to replace, and the box says so.
    EXPECT_FALSE(replace->isEnabled());
    EXPECT_FALSE(replace->isChecked());
    // An existing workbook: offered, ticked as the page starts.
    file->SetFileName(std::string(MARROWTAB_TEST_DATA) + "/marrowtab-small.xlsx");
    EXPECT_TRUE(replace->isEnabled());
    EXPECT_TRUE(replace->isChecked());
    // Unticked by the user, it stays so across another new file and back.
    replace->click();
    // The user's choice is now "do not replace". The next lines move to a file that does not exist
    // and back to the one that does, and the box must not be ticked again by either move.
    EXPECT_FALSE(replace->isChecked());
    file->SetFileName(dir.File("new.xlsx"));
    EXPECT_FALSE(replace->isChecked());
    file->SetFileName(std::string(MARROWTAB_TEST_DATA) + "/marrowtab-small.xlsx");
    EXPECT_FALSE(replace->isChecked());
    // A new file keeps the stored choice for the runs that find it: a new session replaces.
    auto fresh = NewConvertWizard("TableToExcel");
    // Going on to page 2 also passes the target page's own check of its input, with the proposed
    // file name left as it is.
    GoTo(*fresh, 2);
    EXPECT_FALSE(Control<QCheckBox>(fresh->Pages()[1], "chkNewFile")->isChecked());
    fresh->ViewConfiguration().SaveAll();
    // The session hands out its target options by a general type, so they are narrowed twice: to
    // options for a file, then to the Excel options inside them.
    auto* excel = dynamic_cast<TExcelExportOptions*>(
        dynamic_cast<TFileDestOptions*>(fresh->Session().DestSet().CurrentDestOptions())->ExportOptions());
    ASSERT_NE(excel, nullptr);
    // The box on this page is unticked because the file is new, yet the stored option is true.
    // What the box shows and what a session keeps are two things; saving the unticked box as "no"
    // would stop later runs from replacing the file.
    EXPECT_TRUE(excel->replaceExistFile);
    page->close();
    fresh->Pages()[2]->close();
}

// Both buttons hand a path to the desktop. The cases fix which path: View opens the result itself,
// Open Folder the folder that holds it, and for a workbook per table the two are the same. No
// export is run.
TEST_F(WizardTest, ViewSaysWhenTheDesktopHasNoProgramAndOpenFolderShowsWhereTheResultIs) {
    const std::string folder = dir.File("out files");
    std::filesystem::create_directories(folder);
    struct Case {
        const char* convertType;
        std::function<void(TWizardDlg* dest)> choose;
        std::string result;  // what View opens
        std::string shown;   // what Open Folder opens
    } cases[] = {
        {"TableToExcel",
         [&](TWizardDlg* dest) { Control<TFileNameEdit>(dest, "edtDataFile")->SetFileName(folder + "/people.xlsx"); },
         folder + "/people.xlsx", folder},
        // A workbook per table: the folder is the result and is itself shown.
        {"TableSetToExcelSet",
         [&](TWizardDlg* dest) { Control<TFileNameEdit>(dest, "edtDataFolder")->SetFileName(folder); }, folder, folder},
        {"TableSetToExcelSet",
         [&](TWizardDlg* dest) {
             dest->findChild<TRadioGroup*>("rgStoreType")->SetItemIndex(1);
             Control<TFileNameEdit>(dest, "edtDataFile")->SetFileName(folder + "/all.xls");
         },
         folder + "/all.xls", folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convertType + (" " + c.result));
        auto wizard = NewConvertWizard(c.convertType);
        GoTo(*wizard, 1);
        c.choose(wizard->Pages()[1]);
        // The run page learns the target from the session, so the choice just made on the target
        // page has to be stored there first.
        wizard->ViewConfiguration().SaveAll();
        auto* run = dynamic_cast<TConvertDlg*>(wizard->Pages().back());
        ASSERT_NE(run, nullptr);
        // Open Folder sits beside View and follows it.
        QPushButton* openFolder = run->findChild<QPushButton*>("btnOpenFolder");
        ASSERT_NE(openFolder, nullptr);
        EXPECT_EQ(openFolder->accessibleName().toStdString(), "Open Folder");
        EXPECT_FALSE(openFolder->isEnabled());
        // Puts the page into its state after a run without running anything, which is what turns
        // the two buttons on.
        run->LeaveRunning();
        EXPECT_TRUE(openFolder->isEnabled());

        std::vector<std::string> opened;
        bool desktopHasProgram = false;
        // Stands in for the desktop: it notes the path and answers whether a program was found. It
        // refers to locals of this pass, so it is taken away below before they go out of scope.
        SetDesktopOpener([&](const std::string& path) {
            opened.push_back(path);
            return desktopHasProgram;
        });
        messages.clear();
        run->ViewButton()->click();
        // The path is handed over once even when the answer is no; only then does the page give
        // its message.
        EXPECT_EQ(opened, std::vector<std::string>{c.result});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("No program is set up to open \"" + c.result + "\""), std::string::npos)
            << messages[0];
        opened.clear();
        messages.clear();
        // The same opener now answers yes, so both buttons must work without a message. The
        // recorded order is View first, then Open Folder.
        desktopHasProgram = true;
        run->ViewButton()->click();
        openFolder->click();
        SetDesktopOpener({});
        EXPECT_EQ(opened, (std::vector<std::string>{c.result, c.shown}));
        EXPECT_TRUE(messages.empty());
        run->close();
    }
}

// The export runs inside the click on Next, on the same thread as the windows, so Stop can be
// pressed only if the run lets events through. The test checks that it does, that just Stop is
// enabled meanwhile, and that the file left behind is a readable part of the table.
TEST_F(WizardTest, StopEndsTheRunAfterTheCurrentRowAndKeepsWhatWasWritten) {
    const std::string big = dir.File("big.db");
    // 300000 rows are there to keep the run busy when the click on Stop arrives.
    test::MakeDatabase(big,
                       "CREATE TABLE t(a INTEGER, b TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000)"
                       "INSERT INTO t SELECT i, 'row ' || i FROM n;");
    // The pages read through the application's shared connection, so that one is moved to the
    // large database before the wizard is built.
    auto& logon = TDBConvertApp::DBInstance().SourceDBFactory()->GetLogon();
    logon.Logoff();
    ASSERT_TRUE(logon.LogonFromCmdLine({"sqlite_database=" + big}));
    // The windows' event pump during a run, as the program installs it.
    TAppHooks hooks;
    // Without this pump the timer set below could not fire until the export was over.
    hooks.processMessages = [] { QCoreApplication::processEvents(); };
    SetAppHooks(hooks);

    auto wizard = NewConvertWizard("TableToExcel");
    auto& pages = wizard->Pages();
    pages[0]->show();
    Control<QComboBox>(pages[0], "cbbSourceTable")->setCurrentText("t");
    pages[0]->NextButton()->click();
    const std::string out = dir.File("big.xlsx");
    Control<TFileNameEdit>(pages[1], "edtDataFile")->SetFileName(out);
    pages[1]->NextButton()->click();
    auto* run = dynamic_cast<TConvertDlg*>(pages[3]);
    bool onlyStopEnabled = false;
    // Queued before the click that starts the run, and so handled the first time the run processes
    // events. The state of the buttons is noted here because it changes back when the run ends.
    QTimer::singleShot(0, [&] {
        onlyStopEnabled = run->StopButton()->isEnabled() && !run->CloseButton()->isEnabled() &&
                          !run->SaveButton()->isEnabled() && !run->ViewButton()->isEnabled();
        run->StopButton()->click();
    });
    // Returns only when the run has stopped, so the hooks can be cleared and the result read
    // straight after.
    pages[2]->NextButton()->click();
    SetAppHooks({});
    EXPECT_TRUE(onlyStopEnabled);
    const QString output = Control<QPlainTextEdit>(run, "memOutput")->toPlainText();
    EXPECT_EQ(output.count("Stopped"), 1) << output.toStdString();
    // The stopped run shows in the application's display name. That name belongs to the whole
    // process, so it is set back for the tests that follow.
    EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), "MarrowtabConvert Stop");
    QApplication::setApplicationDisplayName("Marrowtab");
    // The rows written before the stop are in the workbook, and no more.
    const std::string count = test::RunPython(
        "import openpyxl, sys\n"
        "print(openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].max_row)\n",
        out);
    // max_row counts the header too: a complete export would give 300001, and a stop before the
    // first row 1. The value must lie strictly between them. stoi ignores the line break that
    // Python prints.
    const int rows = std::stoi(count);
    EXPECT_GT(rows, 1);
    EXPECT_LT(rows, 300001);
    run->close();
}

// First the proposed names are checked on a dialog that is never shown, then a save from the run
// page, a second save over it, and finally a new session that finds the name taken.
TEST_F(WizardTest, SaveSessionProposesANameAndSaysWhereItSaved) {
    const std::string folder = test::TestHome() + "/Documents/Marrowtab";
    struct Case {
        const char* convertType;
        std::string proposed;
    };
    // The name comes from the source: the chosen table, the word "query", or the first table of a
    // set. The extension follows the kind of export.
    const Case cases[] = {
        {"TableToExcel", folder + "/people.uld"},
        {"QueryToExcel", folder + "/query.ulq"},
        {"TableSetToExcelSet", folder + "/orders.ula"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convertType);
        auto wizard = NewConvertWizard(c.convertType);
        GoTo(*wizard, 1);
        TSessionSaveDlg dialog(wizard->Session());
        EXPECT_EQ(dialog.FileName(), c.proposed);
    }
    // Saved from the run page: the name proposed, a line with the full path, and no copy of the
    // empty file the name check makes.
    auto wizard = NewConvertWizard("TableToExcel");
    // Getting to page 3 runs the export, since it takes Next on the summary page.
    GoTo(*wizard, 3);
    std::string offered;
    // Receives the proposed path and gives it back unchanged, like a user who accepts it; offered
    // keeps it for the checks.
    wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string& current) {
        offered = current;
        return current;
    });
    auto* run = dynamic_cast<TConvertDlg*>(wizard->Pages()[3]);
    run->SaveButton()->click();
    EXPECT_EQ(offered, folder + "/people.uld");
    EXPECT_TRUE(std::filesystem::exists(offered));
    // A .bak here would mean that the empty file made while checking the name had been taken for
    // an earlier session.
    EXPECT_FALSE(std::filesystem::exists(offered + ".bak"));
    const QString output = Control<QPlainTextEdit>(run, "memOutput")->toPlainText();
    EXPECT_EQ(output.split('\n').last().toStdString(), "Session saved to " + offered);
    // Saved again: the earlier content is kept as the copy; a new session proposes a free name.
    run->SaveButton()->click();
    EXPECT_TRUE(std::filesystem::exists(offered + ".bak"));
    auto another = NewConvertWizard("TableToExcel");
    GoTo(*another, 1);
    // people.uld exists by now, so the number 2 is added instead of proposing to overwrite it.
    EXPECT_EQ(TSessionSaveDlg(another->Session()).FileName(), folder + "/people_2.uld");
    run->close();
}

// CheckAndAccept is called directly on a dialog that is not shown, so its return value tells
// whether the dialog would close.
TEST_F(WizardTest, TheSaveDialogChecksTheNameBeforeItCloses) {
    auto wizard = NewConvertWizard("QueryToExcel");
    TSessionSaveDlg dialog(wizard->Session());
    EXPECT_EQ(dialog.findChild<QLabel*>("lblDescription")->text().toStdString().rfind("Save Session (From : ", 0), 0u);
    // Until batch files can be made from here, the button is not offered.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnSaveAndBatch")->isHidden());
    auto* edit = dialog.findChild<TFileNameEdit*>("edtFileName");

    // Blanks alone count as no name.
    edit->SetFileName("   ");
    EXPECT_FALSE(dialog.CheckAndAccept(false));
    EXPECT_EQ(messages, std::vector<std::string>{"Please choose/enter Sessoin file."});

    // A bare name goes to the documents folder's Marrowtab folder, blanks made "_", with the extension.
    edit->SetFileName("night run");
    // "night run" becomes night_run.ulq: the blank turns into "_", and the extension is that of a
    // query session.
    EXPECT_TRUE(dialog.CheckAndAccept(false));
    const std::string expected = test::TestHome() + "/Documents/Marrowtab/night_run.ulq";
    EXPECT_EQ(dialog.FileName(), expected);
    // The file is there although nothing has been saved yet, because the check creates it to see
    // that it can be written.
    EXPECT_TRUE(std::filesystem::exists(expected));
}

namespace {

// The A and B cells of every sheet, as another reader sees them: "SHEET name", "A1 value", ...
std::vector<std::string> FirstTwoColumns(const std::vector<std::string>& lines) {
    std::vector<std::string> cells;
    for (const std::string& line : lines) {
        // "SHEET" and the tab are 6 characters, so the name starts at 6 and runs to the next tab.
        // If there is no further tab, the count becomes very large and substr simply stops at the
        // end of the line.
        if (line.rfind("SHEET\t", 0) == 0) {
            cells.push_back("SHEET " + line.substr(6, line.find('\t', 6) - 6));
            continue;
        }
        // Only the first letter is looked at, which is enough for sheets of up to 26 columns.
        // ENTRY lines begin with E and are dropped as well.
        if (line.empty() || (line[0] != 'A' && line[0] != 'B')) continue;
        const auto type = line.find('\t');
        // The type between the two tabs is left out: the line A1, s, 'id' becomes "A1 'id'", made
        // of the text before the first tab and the text after the last one.
        cells.push_back(line.substr(0, type) + " " + line.substr(line.rfind('\t') + 1));
    }
    return cells;
}

}  // namespace

// One block for each kind that the earlier export test does not run. Each block walks the pages,
// closes the wizard and then reads the file with another program. They share one folder, so the
// file names differ.
TEST_F(WizardTest, TheOtherKindsExportFromTheirPagesToWorkbooksOtherReadersOpen) {
    const std::string folder = dir.File("out");
    std::filesystem::create_directories(folder);
    // Query to one sheet.
    {
        auto wizard = NewConvertWizard("QueryToExcel");
        auto& pages = wizard->Pages();
        pages[0]->show();
        // The condition keeps Ann and Bob of the three people, so the sheet must have a header and
        // two rows.
        Control<QPlainTextEdit>(pages[0], "edtSql")->setPlainText("select id, name from people where id < 3");
        pages[0]->NextButton()->click();
        ASSERT_TRUE(pages[1]->isVisible());
        Control<TFileNameEdit>(pages[1], "edtDataFile")->SetFileName(folder + "/q.xlsx");
        Control<QComboBox>(pages[1], "cbbSheetName")->setEditText("Q");
        pages[1]->NextButton()->click();
        ASSERT_TRUE(pages[2]->isVisible()) << (messages.empty() ? "" : messages.back());
        pages[2]->NextButton()->click();
        pages[3]->close();
        EXPECT_EQ(
            FirstTwoColumns(test::ReadXlsxWithOpenpyxl(folder + "/q.xlsx")),
            (std::vector<std::string>{"SHEET Q", "A1 'id'", "B1 'name'", "A2 1", "B2 'Ann'", "A3 2", "B3 'Bob'"}));
    }
    // Similar tables into one sheet: "orders" and the view "rich" over it.
    {
        auto wizard = NewConvertWizard("TableSetToExcel");
        auto& pages = wizard->Pages();
        pages[0]->show();
        Control<QCheckBox>(pages[0], "chkShowViews")->setChecked(true);
        auto* list = Control<QTableWidget>(pages[0], "grdTableList");
        ASSERT_EQ(list->rowCount(), 3);
        // The other rows are ticked from the start, so unticking "people" leaves "orders" and
        // "rich". Their columns agree, and no question interrupts the walk.
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 1)->text() == "people") list->item(row, 0)->setCheckState(Qt::Unchecked);
        pages[0]->NextButton()->click();
        Control<TFileNameEdit>(pages[1], "edtDataFile")->SetFileName(folder + "/similar.xlsx");
        Control<QComboBox>(pages[1], "cbbSheetName")->setEditText("All");
        pages[1]->NextButton()->click();
        pages[2]->NextButton()->click();
        pages[3]->close();
        // The header is written once. The rows of "orders", 10 and 11, come first, and the one row
        // of "rich", again 11, follows directly below them.
        EXPECT_EQ(FirstTwoColumns(test::ReadXlsxWithOpenpyxl(folder + "/similar.xlsx")),
                  (std::vector<std::string>{"SHEET All", "A1 'id'", "B1 'person'", "A2 10", "B2 1", "A3 11", "B3 2",
                                            "A4 11", "B4 2"}));
    }
    // Every table to its own .xls file in a folder.
    {
        auto wizard = NewConvertWizard("TableSetToExcelSet");
        auto& pages = wizard->Pages();
        pages[0]->show();
        pages[0]->NextButton()->click();
        Control<TFileNameEdit>(pages[1], "edtDataFolder")->SetFileName(folder);
        pages[1]->NextButton()->click();
        // With views off and nothing unticked, the two tables are taken and the map has a row for
        // each.
        EXPECT_EQ(Control<QTableWidget>(pages[2], "grdTables")->rowCount(), 2);
        pages[2]->NextButton()->click();
        pages[3]->NextButton()->click();
        pages[4]->close();
        // The old format is read with xlrd, which gives every number as a float, so 1 appears here
        // as 1.0.
        EXPECT_EQ(FirstTwoColumns(test::ReadXlsWithXlrd(folder + "/people.xls")),
                  (std::vector<std::string>{"SHEET people", "A1 'id'", "B1 'name'", "A2 1.0", "B2 'Ann'", "A3 2.0",
                                            "B3 'Bob'", "A4 3.0", "B4 'Cy'"}));
        EXPECT_EQ(FirstTwoColumns(test::ReadXlsWithXlrd(folder + "/orders.xls")),
                  (std::vector<std::string>{"SHEET orders", "A1 'id'", "B1 'person'", "A2 10.0", "B2 1.0", "A3 11.0",
                                            "B3 2.0"}));
    }
}

TEST_F(WizardTest, ASessionWhoseTableWasDroppedSaysSoAndIsNotLoaded) {
    const std::string session = dir.File("people.uld");
    // A session written by hand with only the lines this case needs; its table is not in the
    // fixture's database.
    test::WriteText(session,
                    "[Unload]\nConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\n"
                    "SourceTable=gone\nDestFile=" +
                        dir.File("x.xlsx") + "\nSheetName=S\n");
    auto wizard = NewConvertWizard("TableToExcel");
    // No timer is needed here: the load fails before any page is shown, so the call does not
    // block. The caller gets the general message as an exception, and the reason has already been
    // told in the message box.
    EXPECT_EQ(test::ErrorOf([&] { wizard->StartWithSession(session); }), "Can not load session");
    EXPECT_EQ(messages, std::vector<std::string>{"Source DB Table: \"gone\" not exists."});
    EXPECT_TRUE(Visible(*wizard).empty());
}

#include "test_wizard.moc"

TEST_F(WizardTest, TheSummaryRefusesALogFileThatCannotBeMadeAndClosingAsksToSaveAChangedSession) {
    auto wizard = NewConvertWizard("TableToExcel");
    GoTo(*wizard, 2);
    TWizardDlg* summary = wizard->Pages()[2];
    auto* log = Control<TFileNameEdit>(summary, "edtLogFile");
    // The default log exists already: the page made it empty.
    EXPECT_TRUE(std::filesystem::exists(log->FileName())) << log->FileName();
    const std::string bad = dir.File("no/such/folder/run.log");
    // Setting the name is enough to have it checked, without clicking Next. The refused name is
    // then cleared from the box, so it cannot be used later.
    log->SetFileName(bad);
    EXPECT_EQ(messages, std::vector<std::string>{"Can not create log file \"" + bad +
                                                 "\": No such file or directory, please select another file."});
    EXPECT_EQ(log->FileName(), "");

    // Closing the run page of a session never saved asks first; No closes without saving.
    auto* run = dynamic_cast<TConvertDlg*>(wizard->Pages()[3]);
    answerYes = false;
    // The run page is opened without a run while the summary is still visible, so the empty list
    // at the end shows that both were closed.
    run->show();
    run->CloseButton()->click();
    ASSERT_EQ(questions.size(), 1u);
    // Only the beginning is compared, because the lines after it describe the session.
    EXPECT_EQ(questions[0].rfind("Save changed session now?\r\n", 0), 0u) << questions[0];
    EXPECT_TRUE(Visible(*wizard).empty());
}

// The first part covers sessions with nothing to lose, for every kind. The second changes a saved
// session and goes through the three answers, including a Yes whose save fails.
TEST_F(WizardTest, ClosingAsksOnlyWhatWouldBeLostAndCancelKeepsTheWizard) {
    // Every kind, saved at its run page and closed, or loaded and closed: nothing to ask.
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.convertType);
        const std::string file = dir.File(std::string("unchanged-") + kind.convertType + ".ses");
        // With every table ticked, the set that goes into one sheet asks about unlike columns on
        // the way. Yes lets GoTo pass, and the questions are cleared afterwards so that only those
        // of the close are counted.
        answerYes = true;
        {
            auto wizard = NewConvertWizard(kind.convertType);
            GoTo(*wizard, wizard->Pages().size() - 1);
            auto* run = dynamic_cast<TConvertDlg*>(wizard->Pages().back());
            wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return file; });
            run->SaveButton()->click();
            ASSERT_TRUE(std::filesystem::exists(file));
            questions.clear();
            run->CloseButton()->click();
            EXPECT_EQ(questions, std::vector<std::string>{});
            EXPECT_TRUE(Visible(*wizard).empty());
        }
        {
            auto wizard = NewConvertWizard(kind.convertType);
            // Loading is not a change, so the close must stay silent. The file chooser is set in
            // this block as well, so that no real dialog could open and wait.
            wizard->ViewConfiguration().LoadSession(file);
            wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return file; });
            auto* run = dynamic_cast<TConvertDlg*>(wizard->Pages().back());
            run->show();
            questions.clear();
            run->CloseButton()->click();
            EXPECT_EQ(questions, std::vector<std::string>{});
            EXPECT_TRUE(Visible(*wizard).empty());
        }
    }
    answerYes = false;

    const std::string sessionFile = dir.File("people.uld");
    // Runs the table wizard to its end and saves the session there.
    const auto runAndSave = [&](TConvertWizard& wizard) {
        GoTo(wizard, 1);
        Control<TFileNameEdit>(wizard.Pages()[1], "edtDataFile")->SetFileName(dir.File("people.xlsx"));
        wizard.Pages()[1]->NextButton()->click();
        wizard.Pages()[2]->NextButton()->click();
        auto* run = dynamic_cast<TConvertDlg*>(wizard.Pages()[3]);
        wizard.ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return sessionFile; });
        run->SaveButton()->click();
        EXPECT_TRUE(std::filesystem::exists(sessionFile));
        return run;
    };
    // Changed after the save: Cancel keeps the wizard, No closes it and leaves the file as it was.
    {
        auto wizard = NewConvertWizard("TableToExcel");
        TConvertDlg* run = runAndSave(*wizard);
        // Read before the change, so that the end of the block can show that neither Cancel nor No
        // touched the file.
        const std::string saved = test::ReadText(sessionFile);
        // The target page is hidden by now, but its controls still count: closing has to compare
        // what the pages hold with what was saved.
        Control<QComboBox>(wizard->Pages()[1], "cbbSheetName")->setEditText("Changed");
        questions.clear();
        choice = TAnswer::anCancel;
        run->CloseButton()->click();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Save changed session now?\r\n" + sessionFile);
        EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{run});
        // Esc and the window's own close button ask the same.
        QTest::keyClick(run, Qt::Key_Escape);
        run->close();
        // One question from the Close button, one from Esc and one from closing the window. Each
        // was answered with Cancel, so the page is still open.
        EXPECT_EQ(questions.size(), 3u);
        EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{run});
        choice = TAnswer::anNo;
        run->CloseButton()->click();
        EXPECT_EQ(questions.size(), 4u);
        EXPECT_TRUE(Visible(*wizard).empty());
        EXPECT_EQ(test::ReadText(sessionFile), saved);
    }
    // Yes saves, and a save that is refused says why and keeps the wizard open.
    {
        auto wizard = NewConvertWizard("TableToExcel");
        TConvertDlg* run = runAndSave(*wizard);
        Control<QComboBox>(wizard->Pages()[1], "cbbSheetName")->setEditText("Changed");
        // A folder under the name of a session file: it exists, so it can be chosen, but it cannot
        // be written as a file.
        const std::string folder = dir.File("a folder.uld");
        std::filesystem::create_directories(folder);
        wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return folder; });
        messages.clear();
        choice = TAnswer::anYes;
        run->CloseButton()->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(folder), std::string::npos) << messages[0];
        EXPECT_EQ(Visible(*wizard), std::vector<TWizardDlg*>{run});
        // The same page is closed again, this time with a place that can be written. The refused
        // save must not have marked the session as saved, or the change would be missing from the
        // file.
        wizard->ViewConfiguration().Agent().SetFileChooser([&](const std::string&) { return sessionFile; });
        run->CloseButton()->click();
        EXPECT_TRUE(Visible(*wizard).empty());
        EXPECT_NE(test::ReadText(sessionFile).find("SheetName=Changed"), std::string::npos);
    }
}

// The same line about the source is expected twice, in the summary and in the question at the
// close. The cases differ in the number of tables, as one table is worded differently from
// several.
TEST_F(WizardTest, TheSummaryAndTheCloseQuestionNameEveryChosenTable) {
    struct Case {
        const char* convertType;
        std::size_t summaryPage;
        std::vector<std::string> tables;
        std::string source;  // after "From : DB: <database>, "
    };
    const Case cases[] = {
        {"TableSetToExcel", 2, {"orders", "people"}, "2 tables: orders, people"},
        {"TableSetToExcelSet", 3, {"orders", "people", "rich"}, "3 tables: orders, people, rich"},
        {"TableSetToExcelSet", 3, {"people"}, "Table: people"},
    };
    // Lets the first case through, whose two unlike tables go into one sheet.
    answerYes = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto wizard = NewConvertWizard(c.convertType);
        auto& pages = wizard->Pages();
        pages[0]->show();
        Control<QCheckBox>(pages[0], "chkShowViews")->setChecked(true);
        auto* list = Control<QTableWidget>(pages[0], "grdTableList");
        for (int row = 0; row < list->rowCount(); ++row) {
            const std::string name = list->item(row, 1)->text().toStdString();
            const bool chosen = std::find(c.tables.begin(), c.tables.end(), name) != c.tables.end();
            list->item(row, 0)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        }
        // The summary is page 2 in the first kind and page 3 in the other, which has the map of
        // items before it.
        for (std::size_t i = 0; i < c.summaryPage; ++i) pages[i]->NextButton()->click();
        ASSERT_TRUE(pages[c.summaryPage]->isVisible());
        const std::string from = "From : DB: " + database + ", " + c.source;
        const QString summary = Control<QPlainTextEdit>(pages[c.summaryPage], "memSummary")->toPlainText();
        // trimmed removes a carriage return that may be left at the end of the line after
        // splitting at the line feed.
        EXPECT_EQ(summary.split('\n').front().trimmed().toStdString(), from);
        // After the run, the question names the same tables.
        pages[c.summaryPage]->NextButton()->click();
        // The first case has already been asked about its columns, and only the question of the
        // close is to be counted.
        questions.clear();
        choice = TAnswer::anNo;
        dynamic_cast<TConvertDlg*>(pages.back())->CloseButton()->click();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].rfind("Save changed session now?\r\n" + from + "\r\nTo : ", 0), 0u) << questions[0];
        choice.reset();
    }
}

TEST_F(WizardTest, EveryPageOpensWhereAndAsLargeAsTheOneBeforeWithNothingCutAndOnePercentage) {
    // Two different answers: Yes to the question about unlike tables, so that GoTo gets through,
    // and No at the close, so that no session is saved.
    answerYes = true;
    choice = TAnswer::anNo;
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.convertType);
        auto wizard = NewConvertWizard(kind.convertType);
        const auto& pages = wizard->Pages();
        pages[0]->show();
        // The user makes the first page larger and moves it.
        const QSize size = pages[0]->size() + QSize(60, 40);
        pages[0]->resize(size);
        pages[0]->move(40, 30);
        const QPoint place = pages[0]->pos();
        // This runs the export as well, which is why the percentage read at the end is 100.
        GoTo(*wizard, pages.size() - 1);
        for (TWizardDlg* page : pages) {
            SCOPED_TRACE(page->ClassName());
            if (page != pages.front()) page->show();
            // Lets the layouts settle before anything is measured.
            QApplication::processEvents();
            EXPECT_EQ(page->size(), size);
            // Every caption shown whole.
            for (QWidget* w : page->findChildren<QWidget*>()) {
                // Labels and buttons only, as these carry the captions; hidden ones have no width
                // worth checking.
                if (!w->isVisible() || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))) continue;
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
            }
            // The buttons at the bottom stand apart.
            std::vector<QPushButton*> buttons;
            for (QPushButton* b : page->findChildren<QPushButton*>())
                if (b->isVisible() && b->y() > page->height() * 3 / 4) buttons.push_back(b);
            // findChildren does not return the buttons from left to right, and the gap is measured
            // between neighbours.
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            for (std::size_t i = 1; i < buttons.size(); ++i) {
                if (buttons[i]->y() != buttons[i - 1]->y()) continue;
                // A button at 100 that is 80 wide ends at 180, so the next may start at 184 at the
                // earliest.
                EXPECT_GE(buttons[i]->x() - (buttons[i - 1]->x() + buttons[i - 1]->width()), 4)
                    << buttons[i]->objectName().toStdString();
            }
            // The last page stays open, since its position is compared next.
            if (page != pages.back()) page->hide();
        }
        EXPECT_EQ(pages.back()->pos(), place);
        // The run's percentage shows once, beside the bar.
        for (QProgressBar* bar : pages.back()->findChildren<QProgressBar*>())
            EXPECT_FALSE(bar->isTextVisible()) << bar->objectName().toStdString();
        EXPECT_EQ(Control<QLabel>(pages.back(), "lblPercent")->text().toStdString(), "100 %");
        pages.back()->close();
    }
}

// Also run at 150 % (QT_SCALE_FACTOR=1.5, a test of its own in CTest).
TEST_F(WizardTest, TheButtonsAtTheFootOfEveryPageShowTheirCaptionsWithRoomAndStandApart) {
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.convertType);
        auto wizard = NewConvertWizard(kind.convertType);
        for (TWizardDlg* page : wizard->Pages()) {
            SCOPED_TRACE(page->ClassName());
            page->show();
            QApplication::processEvents();
            // The style's spacing between two push buttons, and its layouts' own.
            const int spacing = std::max(page->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                                      Qt::Horizontal, nullptr, page),
                                         page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, page));
            // layoutSpacing may return -1 where a style has one spacing for everything, and the
            // larger value above is then the style's metric. With 0 the checks below would accept
            // buttons that touch.
            ASSERT_GT(spacing, 0);
            // The bar's buttons are the page's own; the work area has its own layout.
            std::vector<QPushButton*> buttons;
            for (QPushButton* b : page->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
                if (b->isVisible()) buttons.push_back(b);
            // With fewer than two buttons there would be no gap to check.
            ASSERT_GE(buttons.size(), 2u);
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            // The work area's buttons too keep a character's room either side of their captions.
            for (QPushButton* b : page->findChildren<QPushButton*>()) {
                // Buttons directly on the page are left to the loop over the bar further down.
                if (!b->isVisible() || b->parentWidget() == page || b->text().isEmpty()) continue;
                const QFontMetrics metrics(b->font());
                // The ampersand is removed because it is not drawn. With characters 7 pixels wide
                // on average, the button must be at least 16 pixels wider than its caption.
                EXPECT_GE(b->width() - metrics.horizontalAdvance(b->text().remove('&')),
                          2 * metrics.averageCharWidth() + 2)
                    << b->objectName().toStdString() << " " << b->width();
            }
            // The rule over the bar stands apart from the work area above and the buttons below.
            QFrame* rule = nullptr;
            for (QFrame* f : page->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
                if (f->frameShape() == QFrame::HLine) rule = f;
            ASSERT_NE(rule, nullptr);
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Takes what lies above the rule and starts at or to the right of its left end, so
                // anything that begins further left is not held to this distance.
                if (w->isVisible() && w->x() >= rule->x() && w->y() < rule->y()) {
                    EXPECT_GE(rule->y() - (w->y() + w->height()), spacing) << w->objectName().toStdString();
                }
            }
            for (QPushButton* b : buttons) {
                EXPECT_GE(b->y() - (rule->y() + rule->height()), spacing) << b->objectName().toStdString();
            }
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                QPushButton* b = buttons[i];
                const std::string name = b->objectName().toStdString();
                // A character's room on either side of the caption, inside the page.
                const QFontMetrics metrics(b->font());
                const int text = metrics.horizontalAdvance(b->text().remove('&'));
                EXPECT_GE(b->width() - text, 2 * metrics.averageCharWidth() + 2) << name << " " << b->width();
                EXPECT_LE(b->x() + b->width(), page->width()) << name;
                // The first button has no neighbour on its left.
                if (i == 0) continue;
                EXPECT_EQ(b->y(), buttons[i - 1]->y()) << name;
                EXPECT_GE(b->x() - (buttons[i - 1]->x() + buttons[i - 1]->width()), spacing) << name;
            }
            page->hide();
        }
        // The run page's bars end alike, also while the first table is half way and the set's
        // percentage not written yet.
        TWizardDlg* run = wizard->Pages().back();
        run->show();
        // "50 %" is shorter than "100 %". If the label's width followed its text, the bar beside
        // it would grow and end elsewhere than the others.
        Control<QLabel>(run, "lblPercent")->setText("50 %");
        QApplication::processEvents();
        std::vector<int> ends;
        // The right edge in the page's own coordinates, since bars inside different parents could
        // not be compared by their own x.
        for (QProgressBar* bar : run->findChildren<QProgressBar*>())
            ends.push_back(bar->mapTo(run, QPoint(bar->width(), 0)).x());
        run->hide();
        // All the ends must equal the first one.
        EXPECT_EQ(std::count(ends.begin(), ends.end(), ends.front()), static_cast<long>(ends.size()));
        // One size for all the pages of the wizard.
        for (TWizardDlg* page : wizard->Pages()) EXPECT_EQ(page->size(), wizard->Pages().front()->size());
    }
}

TEST_F(WizardTest, TheRunsLastOutputLineIsShownWhole) {
    // Enough tables that the output runs past the memo's height.
    std::string script;
    for (int i = 0; i < 12; ++i)
        script +=
            "CREATE TABLE t" + std::to_string(i) + "(id INTEGER); INSERT INTO t" + std::to_string(i) + " VALUES(1);";
    // Adds twelve tables to the fixture's own database, which keeps "people" and "orders", so
    // fourteen files are written.
    test::MakeDatabase(database, script);
    auto wizard = NewConvertWizard("TableSetToExcelSet");
    auto& pages = wizard->Pages();
    pages[0]->show();
    pages[0]->NextButton()->click();
    Control<TFileNameEdit>(pages[1], "edtDataFolder")->SetFileName(dir.Path());
    for (std::size_t i = 1; i + 1 < pages.size(); ++i) pages[i]->NextButton()->click();
    TWizardDlg* run = pages.back();
    ASSERT_TRUE(run->isVisible());
    auto* memo = Control<QPlainTextEdit>(run, "memOutput");
    // As the page settles, the lines wrap anew.
    QApplication::processEvents();
    // If all the output fitted, the last line would be visible without scrolling and the checks
    // below would prove nothing.
    ASSERT_GT(memo->verticalScrollBar()->maximum(), 0) << "the output fits; the case needs more lines";
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    EXPECT_EQ(end.block().text().toStdString(), "Failed (partly) 0 tables");
    // Given in the coordinates of the visible area: a negative top means the line has scrolled out
    // above, a bottom beyond the height that it is cut off below.
    const QRect last = memo->cursorRect(end);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), memo->viewport()->height())
        << "viewport " << memo->viewport()->height() << " bar " << memo->verticalScrollBar()->value() << "/"
        << memo->verticalScrollBar()->maximum();
    // What the run wrote opens in another reader.
    for (int i = 0; i < 12; ++i) {
        const std::string table = "t" + std::to_string(i);
        EXPECT_EQ(FirstTwoColumns(test::ReadXlsWithXlrd(dir.File(table + ".xls"))),
                  (std::vector<std::string>{"SHEET " + table, "A1 'id'", "A2 1.0"}));
    }
    // These two have more rows and columns, so only the sheet line is compared.
    for (const char* table : {"people", "orders"})
        EXPECT_EQ(FirstTwoColumns(test::ReadXlsWithXlrd(dir.File(std::string(table) + ".xls"))).front(),
                  std::string("SHEET ") + table);
    run->close();
}

TEST_F(WizardTest, EveryInputOfEveryPageIsNamedForAScreenReader) {
    // Each page as the user reaches it, with the source chosen, so that the boxes hold values;
    // tables of other columns are taken into one sheet all the same.
    answerYes = true;
    for (const KindCase& kind : kKinds) {
        // This wizard is built just to learn the number of pages and is gone by the end of the
        // line.
        const std::size_t pages = NewConvertWizard(kind.convertType)->Pages().size();
        // Stops before the run page, which is inspected after the loop without running an export.
        for (std::size_t i = 0; i + 1 < pages; ++i) {
            // A new wizard for each page, walked there from the start, so no page is seen in a
            // state left over from an earlier check.
            auto wizard = NewConvertWizard(kind.convertType);
            auto& all = wizard->Pages();
            all[0]->show();
            if (auto* table = all[0]->findChild<QComboBox*>("cbbSourceTable")) table->setCurrentText("people");
            if (auto* sql = all[0]->findChild<QPlainTextEdit*>("edtSql"))
                sql->setPlainText("select id, name from people");
            for (std::size_t next = 0; next < i; ++next) {
                // A query offers no sheet name of its own.
                if (auto* sheet = all[next]->findChild<QComboBox*>("cbbSheetName");
                    sheet && sheet->currentText().isEmpty())
                    sheet->setEditText("Data");
                all[next]->NextButton()->click();
            }
            TWizardDlg* page = all[i];
            ASSERT_TRUE(page->isVisible())
                << kind.convertType << " " << i << " " << (messages.empty() ? "" : messages.back());
            // The helper lists what it finds wrong, so comparing with an empty list prints the
            // faults when the test fails.
            EXPECT_EQ(test::AccessibilityFaults(page), std::vector<std::string>{})
                << kind.convertType << " " << page->objectName().toStdString();
            page->hide();
        }
        auto wizard = NewConvertWizard(kind.convertType);
        TWizardDlg* run = wizard->Pages().back();
        run->show();
        EXPECT_EQ(test::AccessibilityFaults(run), std::vector<std::string>{})
            << kind.convertType << " " << run->objectName().toStdString();
        TSessionSaveDlg save(wizard->Session());
        save.show();
        EXPECT_EQ(test::AccessibilityFaults(&save), std::vector<std::string>{}) << kind.convertType << " save";
        run->close();
    }
    // The batch file dialog is opened by no page here, so it is built on its own, from the source
    // logon and without a parent.
    TLogonBatchFileCreateDlg batch(TDBConvertApp::DBInstance().GetSourceLogonOption(), nullptr);
    batch.SetSessionFile(dir.File("a.uld"));
    batch.show();
    EXPECT_EQ(test::AccessibilityFaults(&batch), std::vector<std::string>{}) << "batch file";
}
