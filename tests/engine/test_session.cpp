#include <gtest/gtest.h>

#include <filesystem>

#include "base/UAppConfig.h"
#include "base/UAppServices.h"
#include "base/UClock.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/URegistry.h"
#include "db/DbTestUtil.h"
#include "engine/EngineFixtures.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<TQuorlaneSessionObjectFactory> NewFactory() {
    test::RegisterStandIns();
    auto f = std::make_unique<TQuorlaneSessionObjectFactory>();
    f->Initialize();
    return f;
}

// The log file's lines without their time stamps.
std::vector<std::string> LogLines(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = test::ReadText(file);
    std::size_t start = 0, end;
    // A line counts once its line break is there; anything after the last break is left out.
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        std::string line = text.substr(start, end - start);
        start = end + 2;
        // A stamp fills 26 characters: the brackets at 0 and 24 and a space. Lines of another
        // shape, or with nothing after the stamp, are kept whole.
        if (line.size() > 26 && line[0] == '[' && line[24] == ']') line = line.substr(26);
        lines.push_back(line);
    }
    return lines;
}

// Gives each test a fresh database and factory. The session is a member so that a test can still
// look at its writer once Run has returned.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Table a gets 100 rows and b the first 30 of them. The different sizes let a test tell
        // from the row count which table is being converted.
        test::MakeDatabase(dir.File("s.db"),
                           "CREATE TABLE a (id INTEGER, v TEXT); CREATE TABLE b (id INTEGER, v TEXT);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100)"
                           " INSERT INTO a SELECT i, 'a' || i FROM c;"
                           "INSERT INTO b SELECT id, 'b' || id FROM a WHERE id <= 30;");
        db = std::make_unique<TDBObjectFactory>("Sqlite");
        db->GetConnection().database = dir.File("s.db");
        db->GetConnection().Open();
        // A plain pointer to the fixture's object, which TearDown clears before the object is
        // destroyed.
        test::TestDB() = db.get();
        factory = NewFactory();
    }
    void TearDown() override {
        test::TestDB() = nullptr;
        // The table list is static and would otherwise carry over into the next test.
        test::TestSourceSetOptions::Tables().clear();
    }
    // Runs a many-to-one session over the tables; returns the log outputer's lines.
    std::vector<std::string> Run(const std::vector<std::string>& tables,
                                 const std::function<void(TConvertSession&, TConvertSessionExecutor&)>& setUp = {}) {
        test::TestSourceSetOptions::Tables() = tables;
        session = factory->NewSession(std::make_unique<TConvertTypeOptions>("TableSetToExcel"));
        // With 0 a table runs to its end in spite of failed rows; a new session would start with
        // 50.
        session->Misc().errorsToAllow = 0;
        auto executor = factory->NewExecutor();
        auto outputer = factory->NewLogOutputer("x.uls", dir.File("run.log"));
        // Removes the log of an earlier run so that its lines can't mix with the new ones. A
        // missing file is no error here.
        fs::remove(dir.File("run.log"));
        // The executor gets plain pointers, so session and outputer have to outlive Execute.
        executor->SetSession(session.get());
        executor->SetOutputer(outputer.get());
        // Called once everything is connected and before the first row, so a test can still swap
        // the writer or keep the executor's address.
        if (setUp) setUp(*session, *executor);
        // True means the run came to its end, not that every table succeeded: it also holds with a
        // missing table and after a stop.
        EXPECT_TRUE(executor->Execute());
        totalRecords = executor->TotalRecords();
        return LogLines(dir.File("run.log"));
    }
    test::RecordingWriter& Writer() {
        // The cast is unchecked, so this is for use after Run and while the destination's writer
        // is a recording one.
        return static_cast<test::RecordingWriter&>(*session->DestSet().CurrentDestOptions()->DataWriter());
    }

    // Members are destroyed in reverse order, so the session and the database connection go before
    // the folder that holds their files.
    test::TempDir dir;
    std::unique_ptr<TDBObjectFactory> db;
    std::unique_ptr<TQuorlaneSessionObjectFactory> factory;
    std::unique_ptr<TConvertSession> session;
    int totalRecords = 0;
};

}  // namespace

TEST(ConvertTypeTest, SplittingAndSetKinds) {
    struct Case {
        const char* type;
        const char* source;
        const char* dest;
        TSetKind kind;
    };
    // The kind follows from which side ends in "Set". One source into a set of destinations isn't
    // supported and gives skNone.
    const Case cases[] = {
        {"TableToExcel", "Table", "Excel", TSetKind::sk1To1},
        {"QueryToExcel", "Query", "Excel", TSetKind::sk1To1},
        {"TableSetToExcel", "TableSet", "Excel", TSetKind::skNTo1},
        {"TableSetToExcelSet", "TableSet", "ExcelSet", TSetKind::skNToN},
        {"TableToExcelSet", "Table", "ExcelSet", TSetKind::skNone},
    };
    for (const auto& c : cases) {
        TConvertTypeOptions t(c.type);
        EXPECT_EQ(t.sourceType, c.source);
        EXPECT_EQ(t.destType, c.dest);
        EXPECT_EQ(t.SetKind(), c.kind) << c.type;
    }
    EXPECT_EQ(TConvertTypeOptions::ElementType("TableSet"), "Table");
    EXPECT_EQ(TConvertTypeOptions("QueryToExcel").GetDescription(),
              "ConvertType: QueryToExcel, SourceType: Query, DestType: Excel, SourceStoreType: ");

    test::TempDir dir;
    // The section name is found whatever its case. All three type keys are present here; the next
    // file lacks two of them, and then no options come back.
    test::WriteText(dir.File("a.uld"), "[UNLOAD]\nConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\n");
    auto fromFile = TConvertTypeOptions::FromSessionFile(dir.File("a.uld"));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->convertType, "TableToExcel");
    test::WriteText(dir.File("b.uld"), "[Unload]\nConvertType=TableToExcel\n");
    EXPECT_FALSE(TConvertTypeOptions::FromSessionFile(dir.File("b.uld")));
    TConvertTypeOptions partial;
    // Setting the field by hand leaves source and destination type empty; the clone works them out
    // from the convert type.
    partial.convertType = "TableSetToExcelSet";
    const auto clone = partial.Clone();
    EXPECT_EQ(clone->sourceType, "TableSet");
    EXPECT_EQ(clone->destType, "ExcelSet");
}

TEST(FactoryTest, TablesLookupsAndFailures) {
    auto f = NewFactory();
    // Recognizing a session file depends on the case of its extension, while finding the convert
    // type for an extension doesn't.
    EXPECT_TRUE(f->IsSessionFile("/x/a.uld"));
    EXPECT_FALSE(f->IsSessionFile("/x/a.ULD"));
    EXPECT_EQ(f->GetConvertTypeByExt(".ULA"), "TableSetToExcelSet");
    EXPECT_EQ(f->GetSessionFileSetting("QueryToExcel").registryListName, "QuerySessions");
    EXPECT_EQ(f->GetSessionFileSetting("TableSetToExcelSet").filter, "Batch Unload Session(*.ula)|*.ula");
    EXPECT_EQ(f->GetSourceTypeClass("Table", "SourceOptions"), "TableSourceOptions");
    // "Table_Origin" is looked up as "Table" and gets the same class.
    EXPECT_EQ(f->GetSourceTypeClass("Table_Origin", "SourceOptions"), "TableSourceOptions");
    // An unknown source type and an unknown class type of a known destination give different
    // texts, and both name the pair that was asked for.
    EXPECT_EQ(
        ErrorOf([&] { f->GetSourceTypeClass("View", "SourceOptions"); }),
        "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: View/SourceOptions");
    EXPECT_EQ(ErrorOf([&] { f->GetDestTypeClass("Excel", "Nope"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: Excel/Nope");
    EXPECT_EQ(f->GetDestTypeClass("Excel", "FileExportOptions"), "ExcelExportOptions");
    EXPECT_EQ(TConvertSessionObjectFactory::GetItemsNoun("TableSet"), "tables");
    EXPECT_EQ(TConvertSessionObjectFactory::GetItemsNoun("FileSet"), "files");

    // Classes of later layers resolve by name; until they are registered the lookup says which.
    EXPECT_EQ(f->NewSourceOptions("Table_Origin")->ClassName(), "TTableSourceOptions");
    EXPECT_EQ(f->NewSourceOptions("Query")->ClassName(), "TQuerySourceOptions");
    // Each call is paired with the class name it should end up asking for, so the error text shows
    // that the right name was chosen.
    const std::pair<std::function<void()>, std::string> windows[] = {
        {[&] { f->NewSourceUIPackage("Table_Origin"); }, "UTableSourceUIPackage.TTableSourceUIPackage"},
        {[&] { f->NewWizardDlg("Excel", "Convert"); }, "UOutputDlg.TOutputDlg"},
        {[&] { f->NewWizardDlg("ExcelSet", "Convert"); }, "UOutputAllDlg.TOutputAllDlg"},
        {[&] { f->NewWizardDlg("Table", "Source"); }, "UOpenTableDlg.TOpenTableDlg"},
    };
    for (const auto& [make, name] : windows) {
        if (TClassRegistry::IsRegistered(name)) continue;  // the window layer is there and tests its own
        EXPECT_EQ(ErrorOf(make), "Can not find class type: " + name);
    }
    EXPECT_EQ(ErrorOf([&] { f->NewWizardDlg("Table", "Other"); }), "Error ItemType/DlgType: Table/Other");
    EXPECT_EQ(ErrorOf([&] { f->NewItemMapSourceColumnOptions("Table"); }),
              "TQuorlaneSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table");

    // This type has no set kind, so there is no item map for it, and the error carries the full
    // description of the type.
    const TConvertTypeOptions bad("TableToExcelSet");
    EXPECT_EQ(ErrorOf([&] { f->NewItemMapOptions(bad); }),
              "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: ConvertType: TableToExcelSet, "
              "SourceType: Table, DestType: ExcelSet, SourceStoreType: ");
    EXPECT_EQ(f->NewItemMapOptions(TConvertTypeOptions("TableSetToExcel"))->ClassName(), "TNTo1ItemMapOptions");
    EXPECT_EQ(f->NewLobOptions()->exportClob, true);
    auto destSet = f->NewDestSetOptions(TConvertTypeOptions("TableSetToExcel"));
    // The cast to a reference throws if the factory made another class, which fails the test.
    EXPECT_EQ(dynamic_cast<test::TestDestSetOptions&>(*destSet).destType, "Excel");
}

TEST_F(SessionTest, SaveLoadBackupAndRecentList) {
    session = factory->NewSession(std::make_unique<TConvertTypeOptions>("TableToExcel"));
    session->RowsSelect().loadRowsType = "Part";
    session->RowsSelect().skipRows = 3;
    session->Misc().logFile = "/tmp/run.log";
    const std::string file = dir.File("s.uld");
    session->SaveToFile(file);
    // Unset options are written too, with their defaults: 0 rows to load and 50 errors allowed.
    EXPECT_EQ(test::ReadText(file),
              "[Unload]\nConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\nSourceStoreType=\n"
              "LoadRowsType=Part\nLoadRows=0\nSkipRows=3\nErrorsToAllow=50\nLogFile=/tmp/run.log\n");
    // Saving makes the file's state the one to compare with, so the session counts as unchanged
    // until an option differs again.
    EXPECT_FALSE(session->IsChanged());
    session->Misc().errorsToAllow = 7;
    EXPECT_TRUE(session->IsChanged());
    session->SaveToFile(file);
    // The second save keeps the file it replaces: the backup still allows 50 errors, the new file
    // 7.
    EXPECT_NE(test::ReadText(file + ".bak").find("ErrorsToAllow=50"), std::string::npos);
    EXPECT_NE(test::ReadText(file).find("ErrorsToAllow=7"), std::string::npos);
    EXPECT_EQ(session->RecentFiles().Items().front(), file);
    EXPECT_EQ(session->Caption(), file);

    auto loaded = factory->NewSessionFromFile(file);
    EXPECT_EQ(loaded->TypeOptions().convertType, "TableToExcel");
    EXPECT_EQ(loaded->RowsSelect().skipRows, 3);
    EXPECT_EQ(loaded->Misc().errorsToAllow, 7);
    EXPECT_TRUE(loaded->Equals(*session));

    // Without convert type keys the extension decides; missing keys read their defaults.
    test::WriteText(dir.File("old.ULQ"), "[Unload]\nLogFile=x\n");
    // The extension is in upper case and still gives the query type.
    auto old = factory->NewSessionFromFile(dir.File("old.ULQ"));
    EXPECT_EQ(old->TypeOptions().convertType, "QueryToExcel");
    EXPECT_EQ(old->Misc().errorsToAllow, 50);
    // A session that was never saved counts as changed even if nobody has touched it.
    EXPECT_TRUE(factory->NewSession(std::make_unique<TConvertTypeOptions>("TableToExcel"))->IsChanged());
}

TEST_F(SessionTest, ThreeTablesWhereTheSecondFailsToConfigure) {
    // The second table isn't in the database, so its configuration throws before any row is read.
    // The run logs the error and goes on with b.
    const auto lines = Run({"a", "missing", "b"});
    const std::vector<std::string> expected = {
        "Start Convert",
        "From Table: a",
        "To Memory",
        "100 records    Elapsed: 00:00:00",
        "Convert Failed",
        "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception",
        "no such table: missing",
        "From Table: b",
        "To Memory",
        "30 records    Elapsed: 00:00:00",
        "Total Convert Records: 130",
        "End Convert",
        "Total 3 tables",
        "Converted 3 tables",
        "Succeeded 2 tables",
        "Failed (partly) 1 tables",
        "Failed (partly) tables:",
        "DB: test.db, Table: missing",
    };
    EXPECT_EQ(lines, expected);
    // The writer is opened and closed once for all three items, and the failed one in the middle
    // doesn't close it early.
    EXPECT_EQ(Writer().calls, (std::vector<std::string>{"BeforeWork", "AfterWork"})) << "one shared destination";
    // 100 rows of a and 30 of b; the missing table adds none.
    EXPECT_EQ(Writer().rows.size(), 130u);
    EXPECT_EQ(totalRecords, 130);
}

TEST_F(SessionTest, OneItemHasNoTotalsBlockAndPartlyItemsCount) {
    auto lines = Run({"a"}, [](TConvertSession& s, TConvertSessionExecutor&) {
        auto& dest = static_cast<test::TestDestOptions&>(*s.DestSet().CurrentDestOptions());
        auto writer = std::make_unique<test::RecordingWriter>();
        // Five of the 100 writes fail, which leaves 95 converted rows. The writer is replaced from
        // the callback, before Execute uses it.
        writer->failWrite = {10, 20, 30, 40, 50};
        dest.writer = std::move(writer);
    });
    ASSERT_GE(lines.size(), 2u);
    // With a single item the log ends right after the record total, so these are its last two
    // lines.
    EXPECT_EQ(lines[lines.size() - 2], "Total Convert Records: 95");
    EXPECT_EQ(lines.back(), "End Convert");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "95 records    Elapsed: 00:00:00.  5 rows can not convert."),
              lines.end());
    // rfind from position 0 finds the text just at the start of a line, so "Total Convert Records"
    // doesn't count as a totals block.
    for (const auto& l : lines) EXPECT_NE(l.rfind("Total 1", 0), 0u) << l;
}

TEST_F(SessionTest, StopDuringTheSecondOfFiveItems) {
    // The Stop command arrives while the windows process their messages after a row.
    TConvertSessionExecutor* running = nullptr;
    TAppHooks hooks;
    // The hook holds references to locals of this test and uses the executor that the callback
    // below stores. That is done before Execute, so the pointer is set by the time messages are
    // processed.
    hooks.processMessages = [&] {
        // Table b (30 rows) comes second; stop at its tenth row.
        if (running->Converter().Status().totalRows == 30 && running->Converter().DataIndex() == 9) running->Stop();
    };
    SetAppHooks(hooks);
    const auto lines =
        Run({"a", "b", "a", "b", "a"}, [&](TConvertSession&, TConvertSessionExecutor& e) { running = &e; });
    // The hook refers to locals, so it is taken out before they go.
    SetAppHooks({});
    ASSERT_GE(lines.size(), 9u);
    // The ten rows of b done before the stop still count: 100 + 10 = 110. The stopped table is
    // listed as partly failed, and the three tables after it aren't counted as converted.
    const std::vector<std::string> expected = {
        "Total Convert Records: 110", "End Convert",          "Total 5 tables",
        "Converted 2 tables",         "Succeeded 1 tables",   "Failed (partly) 1 tables",
        "Failed (partly) tables:",    "DB: test.db, Table: b"};
    // Compares the last eight lines; the size check above keeps the start of that range inside the
    // list.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()), expected);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Stopped"), lines.end());
}

TEST(SharingViolationTest, BusyFilesGetTheExtraLine) {
    // The busy error is recognized by its number in the text, here with blanks around it. Error 2
    // has the same wording but another number.
    EXPECT_TRUE(IsSharingViolationText(" I/O error " + std::to_string(EBUSY) + " "));
    EXPECT_FALSE(IsSharingViolationText("I/O error 2"));
    // File errors name the file and the reason; a busy one still gets the line.
    EXPECT_TRUE(IsSharingViolationText(EInOutError(ETXTBSY, "/data/out.xlsx").what()));
    EXPECT_FALSE(IsSharingViolationText(EInOutError(EACCES, "/data/out.xlsx").what()));
}

TEST_F(SessionTest, WindowRunsDumpTheSessionAndReportLoggedErrors) {
    std::vector<std::string> reports;
    TAppHooks hooks;
    hooks.showErrorReport = [&](const std::string& m) { reports.push_back(m); };
    SetAppHooks(hooks);
    // What the window mode sets up for the layers below it: the flag and the error memory.
    TMemoryLogAppender errors(1024);
    errors.SetErrorLevel();
    // The log and the error memory both get the address of a local object, so both have to let go
    // of it before the test returns.
    TLog::Global().AddAppender(&errors);
    SetErrorMemoryLog(&errors);
    SetGUIRunning(true);
    // Table a succeeds and the missing one logs an error, which leads to one report for the whole
    // run and not one for each item.
    Run({"a", "missing"});
    SetGUIRunning(false);
    SetErrorMemoryLog(nullptr);
    TLog::Global().RemoveAppender(&errors);
    SetAppHooks({});
    EXPECT_EQ(reports, std::vector<std::string>{"Convert Has Exception."}) << "the failed item logged an error";
    // A window run also writes its session to a file in the application's data folder. The 0
    // errors allowed set in Run show that the dump has the settings in use and not the default of
    // 50.
    const std::string recent = test::ReadText(GetAppDataDir(kProductName) + "recent.uls");
    EXPECT_NE(recent.find("ConvertType=TableSetToExcel"), std::string::npos) << recent;
    EXPECT_NE(recent.find("ErrorsToAllow=0"), std::string::npos) << recent;
}
