/*
 * Checks how sessions are kept in INI files: their file names, the list texts inside them, the
 * keys that options write, and what loading makes of those keys. Most tests take one path: options
 * save into the [Unload] section of a temporary file, a fresh object of the same class loads it,
 * and Equals or a second save decides. File destinations come from one shared factory, which needs
 * an Excel export class registered under its name before it is initialised. The last test saves
 * whole sessions and shows that a refused value leaves the earlier file as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "base/UErrors.h"
#include "base/UMyIniFile.h"
#include "db/ULogonOption.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "session/UFileDestOptions.h"
#include "session/USessionManager.h"
#include "session/USourceSetOptions.h"
#include "session/UTableSourceOptions.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;
namespace fs = std::filesystem;

TEST(SessionFileTest, SaveDialogNameRules) {
    const std::string docs = test::TestHome() + "/Documents/Marrowtab/";
    // A bare name is trimmed, its inner blank becomes an underscore, and the documents folder and
    // the extension are added.
    EXPECT_EQ(TSessionManager::CheckSessionFileName(" my export ", "uld"), docs + "my_export.uld");
    EXPECT_TRUE(fs::exists(docs + "my_export.uld")) << "a missing file is created empty";
    test::TempDir dir;
    // A name that comes with a folder is taken as given, so the blank in "a b.ulq" stays.
    EXPECT_EQ(TSessionManager::CheckSessionFileName(dir.File("a b.ulq"), "ulq"), dir.File("a b.ulq"));
    // The extension is added where the name has none; the caller chooses it by the kind of
    // session.
    EXPECT_EQ(TSessionManager::CheckSessionFileName(dir.File("noext"), "ula"), dir.File("noext.ula"));
    // Blanks alone count as no name, because the name is trimmed before it is tested.
    EXPECT_EQ(ErrorOf([] { TSessionManager::CheckSessionFileName("  ", "uld"); }), "Please choose/enter Sessoin file.");
    // Whether the file can be made is found by making it. Missing folders are not created, and the
    // system's reason goes into the message.
    EXPECT_EQ(ErrorOf([&] { TSessionManager::CheckSessionFileName(dir.File("no/such/x.uld"), "uld"); }),
              "Can not create Session file \"" + dir.File("no/such/x.uld") +
                  "\": No such file or directory, please select another file.");
}

TEST(SessionFileTest, DelimitedItemLists) {
    // One item for each rule of the list text: plain, with a blank, with the separator, with a
    // quote, and empty.
    const std::vector<std::string> items = {"plain", "with space", "com,ma", "q\"uote", ""};
    const std::string text = TSchemaChoiceOptions::DelimitedText(items);
    // An item with a blank, comma or quote is put in quotes, and a quote inside is doubled. The
    // empty last item adds nothing but its comma.
    EXPECT_EQ(text, "plain,\"with space\",\"com,ma\",\"q\"\"uote\",");
    // Reading is not the exact reverse: nothing follows the last comma, so the empty item is gone
    // and five items come back as four.
    EXPECT_EQ(TSchemaChoiceOptions::ParseDelimited(text),
              (std::vector<std::string>{"plain", "with space", "com,ma", "q\"uote"}));
    // Outside quotes a blank separates items just as a comma does, which is why writing has to
    // quote "with space".
    EXPECT_EQ(TSchemaChoiceOptions::ParseDelimited("a b,c"), (std::vector<std::string>{"a", "b", "c"}));
    test::TempDir dir;
    // This key holds flag and name pairs, with "#" inside a pair and "|" between pairs. Both "1"
    // and "True" select a table and "0" leaves it out, so two of the three are loaded.
    test::WriteText(dir.File("m.ula"), "[Unload]\nTableMaps=1#orders|0#skipped|True#lines\n");
    TSchemaChoiceOptions choice;
    choice.LoadFromFile(dir.File("m.ula"), "Unload");
    EXPECT_EQ(choice.items, (std::vector<std::string>{"orders", "lines"}));
    // A flag that is no boolean stops the load with an error instead of silently counting as
    // false.
    test::WriteText(dir.File("bad.ula"), "[Unload]\nTableMaps=maybe#orders\n");
    EXPECT_EQ(ErrorOf([&] { choice.LoadFromFile(dir.File("bad.ula"), "Unload"); }),
              "'maybe' is not a valid boolean value");
}

TEST(SessionFileTest, ColumnDifferencesOfSimilarTables) {
    struct Case {
        std::vector<std::string> first, columns;
        const char* text;
    };
    // The text is built in parts joined by "; ": the counts if they differ, then the missing
    // names, then the extra ones. For {a, b} against {c} that gives "1 column, not 2", "lacks a,
    // b" and "has c". Letter case is ignored, and the order is mentioned only when both sides have
    // the same names.
    const Case cases[] = {
        {{"id", "name"}, {"id", "name"}, ""},
        {{"id", "name"}, {"ID", "Name"}, ""},
        {{"id", "name"}, {"name", "id"}, "the same columns in another order: name, id"},
        {{"id", "name"}, {"id", "name", "city"}, "3 columns, not 2; has city"},
        {{"id", "name", "city"}, {"id", "city"}, "2 columns, not 3; lacks name"},
        {{"id", "name"}, {"id", "title"}, "lacks name; has title"},
        {{"a"}, {}, "0 columns, not 1; lacks a"},
        {{"a", "b"}, {"c"}, "1 column, not 2; lacks a, b; has c"},
    };
    // The first list is the one measured against; an empty result means that the two tables match.
    for (const auto& c : cases) EXPECT_EQ(DescribeColumnDifference(c.first, c.columns), c.text) << c.text;
}

namespace {

// Stands in for the Excel export options of a higher layer: one key between a file
// destination's own keys and its column list.
class StandInExportOptions : public TFileExportOptions {
public:
    std::string ClassName() const override { return "StandInExportOptions"; }
    void SaveToFile(const std::string& f, const std::string& s) const override {
        // Writes its single key into the caller's section, so the order in the file shows when the
        // destination calls its export options.
        TIniFile(f).WriteString(s, "SheetName", sheet);
    }
    void LoadFromFile(const std::string& f, const std::string& s) override {
        // A missing key reads as an empty name.
        sheet = TIniFile(f).ReadString(s, "SheetName", "");
    }
    bool Equals(const TDataConvertModel& o) const override {
        // The cast gives null for options of another class, and then the result is false without a
        // look at the sheet.
        const auto* other = dynamic_cast<const StandInExportOptions*>(&o);
        return other && other->sheet == sheet;
    }
    // The tests here save, load and compare options but write no workbook, so these overrides have
    // nothing to do.
    void CopyFrom(const TFileExportOptions&) override {}
    void CreateWriter() override {}
    void PrepareWriter() override {}
    std::string sheet;
};

TQuorlaneSessionObjectFactory& Factory() {
    // Each call passes here, so the check keeps the name from being registered a second time.
    if (!TClassRegistry::IsRegistered("UExcelExportOptions.TExcelExportOptions"))
        TClassRegistry::Register("UExcelExportOptions.TExcelExportOptions",
                                 [] { return std::make_unique<StandInExportOptions>(); });
    // Built in the first call and kept until the program ends. The registration above has run by
    // then, so Initialize finds the export class in place.
    static const auto factory = [] {
        auto f = std::make_unique<TQuorlaneSessionObjectFactory>();
        f->Initialize();
        return f;
    }();
    return *factory;
}

// Gives a destination under its file type, or null if the factory made something else; callers
// test for null before using it.
std::unique_ptr<TFileDestOptions> NewFileDest() {
    auto dest = Factory().NewDestOptions("Excel");
    // The cast comes before the release: if it fails, dest still owns the object and frees it.
    // After it succeeds, release hands the object over, so it is not deleted twice.
    auto* file = dynamic_cast<TFileDestOptions*>(dest.get());
    if (!file) return nullptr;
    dest.release();
    return std::unique_ptr<TFileDestOptions>(file);
}

// The section's lines after the "[Unload]" line.
std::string SavedKeys(const TDataConvertModel& options, const std::string& file) {
    // Starting without a file keeps keys of an earlier save out of the text and lets the order of
    // the writes show.
    fs::remove(file);
    options.SaveToFile(file, "Unload");
    // Counts on "[Unload]" being the first line. A text shorter than those nine characters would
    // make substr throw.
    return test::ReadText(file).substr(std::string("[Unload]\n").size());
}

using Maker = std::function<std::unique_ptr<TDataConvertModel>()>;
// The makers return new objects under the common base type, so one table of cases can hold
// different option classes.
const Maker kTable = [] { return std::make_unique<TTableSourceOptions>(); };
const Maker kQuery = [] { return std::make_unique<TQuerySourceOptions>(); };
const Maker kChoice = [] { return std::make_unique<TSchemaChoiceOptions>(); };
const Maker kFileDest = [] { return NewFileDest(); };

}  // namespace

TEST(SessionFileTest, OptionsWriteTheirKeysInFileOrderAndReadThemBack) {
    TTableSourceOptions table;
    // Indexes count from 0 here and from 1 in the file, and the chosen order is kept: {2, 0} is
    // written as "3|1".
    table.selectedIndexes = {2, 0};
    table.selectedNames = {"c", "a"};
    table.mapColumns = true;
    table.schema = "main";
    table.showViews = true;
    table.SetTable("t");
    TQuerySourceOptions query;
    query.sql = "select 1\r\nfrom t\r\nwhere x";
    TSchemaChoiceOptions choice;
    choice.schema = "s";
    choice.items = {"a", "b c"};
    auto file = NewFileDest();
    ASSERT_TRUE(file);
    file->destFile = "/out/a.xlsx";
    file->encoding = "UTF-8";
    dynamic_cast<StandInExportOptions&>(*file->ExportOptions()).sheet = "S";
    // An item is saved as four parts joined by "#", so a name with nothing else becomes "id###".
    // The items themselves are joined by "|".
    file->AddItem("id", "", "", false);
    file->AddItem("day", "yyyy-mm-dd", "-", false);

    // The case holds references, so the options above and the makers must live as long as the
    // table.
    struct Case {
        const TDataConvertModel& saved;
        const Maker& fresh;
        std::string keys;
    };
    // The whole text is compared, so order counts as well as content. Empty column keys are still
    // written, and each line end in the SQL becomes "{<br>}" to keep the value on one line.
    const Case cases[] = {
        {table, kTable,
         "Columns=3|1\nSelectedColumnNames=c|a\nMapColumns=1\nSourceSchema=main\nShowViews=1\nSourceTable=t\n"},
        {query, kQuery, "Columns=\nSelectedColumnNames=\nMapColumns=0\nSql=select 1{<br>}from t{<br>}where x\n"},
        {choice, kChoice, "SourceSchema=s\nShowViews=0\nSelectedItems=a,\"b c\"\n"},
        {*file, kFileDest, "DestFile=/out/a.xlsx\nEncoding=UTF-8\nSheetName=S\nFields=id###|day##yyyy-mm-dd#-\n"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // The file written here stays on disk and is what the fresh object loads next.
        EXPECT_EQ(SavedKeys(c.saved, dir.File("s.uld")), c.keys);
        auto loaded = c.fresh();
        loaded->LoadFromFile(dir.File("s.uld"), "Unload");
        EXPECT_TRUE(loaded->Equals(c.saved)) << c.keys;
    }
    // A line break without its CR also stays on the line.
    query.sql = "a\nb";
    EXPECT_EQ(SavedKeys(query, dir.File("s.uld")), "Columns=\nSelectedColumnNames=\nMapColumns=0\nSql=a{<br>}b\n");
}

TEST(SessionFileTest, OptionsReadOlderKeysWhereTheirOwnAreEmptyOrMissing) {
    struct Case {
        const Maker& make;
        std::string keys;   // as an older file has them
        std::string saved;  // as the loaded options write them
    };
    const std::string noColumns = "Columns=\nSelectedColumnNames=\nMapColumns=0\n";
    // A filled key of the current name wins over the older one; an empty or missing one gives way
    // to it. So "SourceSchema=" with "Schema=old" loads "old", while "SourceSchema=new" stays
    // "new". UseUnicode=1 becomes the encoding "Unicode", and with neither key filled the encoding
    // is "ANSI".
    const Case cases[] = {
        {kTable, "SourceSchema=\nSchema=old\nTable=t\n", noColumns + "SourceSchema=old\nShowViews=0\nSourceTable=t\n"},
        {kTable, "SourceSchema=new\nSchema=old\nSourceTable=t\nTable=u\n",
         noColumns + "SourceSchema=new\nShowViews=0\nSourceTable=t\n"},
        {kChoice, "Schema=old\nShowViews=1\nSelectedItems=\nTables=a,b\n",
         "SourceSchema=old\nShowViews=1\nSelectedItems=a,b\n"},
        {kFileDest, "DestFile=\nDataFile=/old.xlsx\nUseUnicode=1\n",
         "DestFile=/old.xlsx\nEncoding=Unicode\nSheetName=\nFields=\n"},
        {kFileDest, "DestFile=/new.xlsx\nDataFile=/old.xlsx\nEncoding=\n",
         "DestFile=/new.xlsx\nEncoding=ANSI\nSheetName=\nFields=\n"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        test::WriteText(dir.File("old.uld"), "[Unload]\n" + c.keys);
        auto loaded = c.make();
        loaded->LoadFromFile(dir.File("old.uld"), "Unload");
        // The second save goes to another file, so the expected text also shows that the older key
        // names are not written again.
        EXPECT_EQ(SavedKeys(*loaded, dir.File("new.uld")), c.saved) << c.keys;
    }
}

TEST(SessionFileTest, EverySessionAndLogonValueReadsBackAsWritten) {
    // Texts that look like INI syntax, paths with blanks, quotes, backslashes and other letters.
    // Line breaks are refused instead (below); the separators of the list keys ("|", "#") are
    // the lists' own and stay out of their entries.
    const std::string awkward[] = {"a=b==c",
                                   "[SourceDB]",
                                   "; not a comment",
                                   "\"double\" 'single'",
                                   "/home/u/my exports/Zo\xC3\xAB \xE2\x80\x93 2026",
                                   "C:\\a\\b\\",
                                   "x]"};
    test::TempDir dir;
    const std::string file = dir.File("s.ula");
    for (const std::string& text : awkward) {
        TConvertTypeOptions type;
        type.convertType = type.sourceType = type.destType = type.sourceStoreType = text;
        TTableSourceOptions table;
        table.selectedIndexes = {0, 2};
        // The names carry the awkward text, and the second differs by its ending, so a swap or a
        // loss would show.
        table.selectedNames = {text, text + "2"};
        table.schema = text;
        table.SetTable(text);
        TQuerySourceOptions query;  // its column keys are the table's: the same values
        query.selectedIndexes = table.selectedIndexes;
        query.selectedNames = table.selectedNames;
        // The text stands inside the SQL together with real line ends, so both have to survive on
        // the one line.
        query.sql = "select '" + text + "' as \"" + text + "\"\r\nfrom t\r\n";
        TSchemaChoiceOptions choice;
        choice.schema = text;
        // The blank and the comma make the list quote these items, beside whatever the awkward
        // text needs.
        choice.items = {text, "b c", "d,e"};
        auto dest = NewFileDest();
        ASSERT_TRUE(dest);
        dest->destFile = text + ".xlsx";
        dest->encoding = text;
        dynamic_cast<StandInExportOptions&>(*dest->ExportOptions()).sheet = text;
        dest->AddItem(text, "yyyy-mm-dd", text, false);
        TConvertRowsSelectOptions rows;
        rows.loadRowsType = text;
        rows.loadRows = 7;
        TConvertMiscOptions misc;
        misc.logFile = text + ".log";
        misc.errorsToAllow = 0;
        TSqliteDBLogonOption logon;
        logon.database = text + ".db";
        // The saved form keeps the low byte of a character above U+00FF only: none here.
        logon.password = "pass=word; [x] \"q\" Zo\xC3\xAB";
        logon.savePassword = true;

        // All seven share one section. Table and query write the same column keys, which is
        // harmless because their values are equal.
        const TDataConvertModel* saved[] = {&type, &table, &choice, &query, dest.get(), &rows, &misc};
        {
            // The saves in this block run under one batch for the file. It is committed and gone
            // before the logon section is written and the loading starts.
            TIniFileBatch batch(file, true);
            for (const auto* options : saved) options->SaveToFile(file, "Unload");
            batch.Commit();
        }
        logon.SaveToIni(file, "SourceDB");

        // In the same order as the saved options, because the loop below pairs the two arrays by
        // index.
        const std::unique_ptr<TDataConvertModel> loaded[] = {std::make_unique<TConvertTypeOptions>(),
                                                             kTable(),
                                                             kChoice(),
                                                             kQuery(),
                                                             kFileDest(),
                                                             std::make_unique<TConvertRowsSelectOptions>(),
                                                             std::make_unique<TConvertMiscOptions>()};
        for (std::size_t i = 0; i < std::size(saved); ++i) {
            loaded[i]->LoadFromFile(file, "Unload");
            EXPECT_TRUE(loaded[i]->Equals(*saved[i])) << saved[i]->ClassName() << " with " << text;
        }
        // The logon option is not part of the arrays, so its fields are compared one by one.
        TSqliteDBLogonOption read;
        read.LoadFromIni(file, "SourceDB");
        EXPECT_EQ(read.database, logon.database);
        EXPECT_EQ(read.password, logon.password);
        EXPECT_TRUE(read.savePassword);
    }
}

TEST(SessionFileTest, ALineBreakInAValueRefusesTheSaveAndKeepsTheFile) {
    auto session = Factory().NewSession(std::make_unique<TConvertTypeOptions>("TableToExcel"));
    // Points into the session, which keeps the object; a change to it is what the next save of the
    // session writes.
    auto* dest = dynamic_cast<TFileDestOptions*>(session->DestSet().CurrentDestOptions());
    ASSERT_TRUE(dest);
    test::TempDir dir;
    const std::string file = dir.File("s.uld");
    dest->destFile = dir.File("ok.xlsx");
    // A good save comes first, so there is content that a refused save could damage.
    session->SaveToFile(file);
    const std::string before = test::ReadText(file);
    // Stored raw, the first name would put a RecordLimit line of its own into the section. The
    // second shows that a lone CR is refused too.
    for (const char* name : {"a\nRecordLimit=1.xlsx", "a\r.xlsx"}) {
        dest->destFile = dir.File(name);
        EXPECT_EQ(ErrorOf([&] { session->SaveToFile(file); }),
                  "Cannot write \"DestFile\" in section [Unload] of " + file +
                      ": the value holds a line break (CR or LF), which an INI file cannot store.");
        EXPECT_EQ(test::ReadText(file), before);
    }
    // SQL keeps its line breaks as "{<br>}", a lone CR among them.
    auto query = Factory().NewSession(std::make_unique<TConvertTypeOptions>("QueryToExcel"));
    auto* sql = dynamic_cast<TQuerySourceOptions*>(query->SourceSet().CurrentSourceOptions());
    ASSERT_TRUE(sql);
    // Holds a lone CR, a lone LF and a CR LF pair. Each becomes one mark, so the pair counts as a
    // single line break.
    sql->sql = "select 1\rfrom t\nwhere 1\r\n";
    query->SaveToFile(dir.File("q.ulq"));
    // Reading the key directly shows the stored form; turning the marks back into line breaks is
    // left to the query options.
    EXPECT_EQ(TMyIniFile(dir.File("q.ulq")).ReadString("Unload", "Sql", ""), "select 1{<br>}from t{<br>}where 1{<br>}");
}
