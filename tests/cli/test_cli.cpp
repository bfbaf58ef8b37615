// The real program run from the command line on session files written by hand, each produced
// workbook read back by openpyxl.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CliFixture.h"

using namespace mt;
using test::CliTest;
namespace fs = std::filesystem;

// Columns holds one-based positions in the table, and their order is the order of the output. The
// columns of customers begin id, name, credit, so 3|1|2 puts credit in column A, id in B and name
// in C, for the header and the values alike.
TEST_F(CliTest, TableSessionWithColumnsOutOfOrder) {
    const std::string s = Session("t.uld",
                                  "ConvertType=TableToExcel\nSourceType=Table\nDestType=Excel\nSourceTable=customers\n"
                                  "Columns=3|1|2\nSelectedColumnNames=credit|id|name\nDestFile=" +
                                      dir.File("out/c.xlsx") + "\nSheetName=Customers\nRecordLimit=0\n");
    const auto r = Run({"session=" + s, "logfile=" + dir.File("run.log")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Success prints nothing; what the run has to tell goes to the log file, checked below.
    EXPECT_EQ(r.output, "");
    // There is no A4 in the list: the third customer's credit gives no cell at all, so that row
    // starts at B4.
    EXPECT_EQ(Cells(dir.File("out/c.xlsx")),
              (std::vector<std::string>{"SHEET\tCustomers", "A1\ts\t'credit'", "B1\ts\t'id'", "C1\ts\t'name'",
                                        "A2\tn\t1500.5", "B2\tn\t1", "C2\ts\t'Ana'", "A3\tn\t20", "B3\tn\t2",
                                        "C3\ts\t'Björn'", "B4\tn\t3", "C4\ts\t'Chloé'"}));
    const auto log = LogLines();
    EXPECT_EQ(log.front(), "[info]\t" + s);
    // The elapsed time is part of the compared line, so this holds for an export that finishes
    // within a second.
    EXPECT_NE(std::find(log.begin(), log.end(), "3 records    Elapsed: 00:00:00"), log.end());
    EXPECT_EQ(log.back(), "End Convert");
}

// With no ConvertType in the session, the kind of export has to follow from what else it gives,
// such as SourceType and DestType, and the destination is named by DataFile instead of DestFile.
// In the Sql value, {<br>} takes the place of a line break, as a key's value sits on one line; the
// query can run only when it separates "joined" from "from".
TEST_F(CliTest, QuerySessionAndLegacyKeys) {
    const std::string s =
        Session("q.ulq",
                "SourceType=Query\nDestType=Excel\nSql=select name, joined{<br>}from customers order by id;\n"
                "DataFile=" +
                    dir.File("q.xlsx") + "\nSheetName=Q\n");
    const auto r = Run({"session=" + s});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // B4 is an empty text and still gets a cell, unlike the absent A4 of the table session above.
    EXPECT_EQ(
        Cells(dir.File("q.xlsx")),
        (std::vector<std::string>{"SHEET\tQ", "A1\ts\t'name'", "B1\ts\t'joined'", "A2\ts\t'Ana'", "B2\ts\t'2015-03-04'",
                                  "A3\ts\t'Björn'", "B3\ts\t'2016-01-02'", "A4\ts\t'Chloé'", "B4\ts\t''"}));
}

// Tables with the same columns share one header: shop_a fills rows 2 and 3, and shop_b goes on at
// row 4 without repeating code and qty. The second half takes one table past its RecordLimit,
// which spreads it over several sheets.
TEST_F(CliTest, SimilarTablesIntoOneSheetAndOverflowSheets) {
    const std::string s =
        Session("s.uls",
                "ConvertType=TableSetToExcel\nSourceType=TableSet\nDestType=Excel\nTables=shop_a,shop_b\n"
                "DestFile=" +
                    dir.File("shops.xlsx") + "\nSheetName=Shops\n");
    ASSERT_EQ(Run({"session=" + s}).exitCode, 0);
    EXPECT_EQ(Cells(dir.File("shops.xlsx")),
              (std::vector<std::string>{"SHEET\tShops", "A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'A1'", "B2\tn\t5",
                                        "A3\ts\t'A2'", "B3\tn\t7", "A4\ts\t'B1'", "B4\tn\t9"}));

    const std::string big =
        Session("b.uld", "ConvertType=TableToExcel\nSourceTable=big\nDestFile=" + dir.File("big.xlsx") +
                             "\nSheetName=Big\nRecordLimit=10\n");
    ASSERT_EQ(Run({"session=" + big}).exitCode, 0);
    std::vector<std::string> sheets;
    // A sheet's entry is "SHEET", a tab and the name, so cutting six characters leaves the name;
    // entries for cells are passed over.
    for (const auto& c : Cells(dir.File("big.xlsx")))
        if (c.rfind("SHEET\t", 0) == 0) sheets.push_back(c.substr(6));
    // This is the order of the tabs, not of the numbers. It fits an added sheet going in just
    // before the last one: Big, then Big_2 and Big, then Big_2, Big_3 and Big.
    EXPECT_EQ(sheets, (std::vector<std::string>{"Big_2", "Big_3", "Big"}));
}

// The columns of the first table, shop_a, set the layout for all four. A table that differs is
// still written, value by value from the left, and gets a warning; it does not count as failed.
TEST_F(CliTest, SimilarTablesThatAreNotSimilarAreWrittenByPositionWithAWarningEach) {
    const std::string s =
        Session("d.uls",
                "ConvertType=TableSetToExcel\nSourceType=TableSet\nDestType=Excel\nTables=shop_a,customers,shop_b,big\n"
                "DestFile=" +
                    dir.File("mixed.xlsx") + "\nSheetName=Mixed\n");
    ASSERT_EQ(Run({"session=" + s, "logfile=" + dir.File("run.log")}).exitCode, 0);
    // The first table's header over every table's rows, as stored sessions expect.
    const auto cells = Cells(dir.File("mixed.xlsx"));
    // Guards the begin() + 8 below, which would run past the end of a shorter list.
    ASSERT_GE(cells.size(), 8u);
    // Eight entries reach just into the second table: the sheet, two header cells, the four cells
    // of shop_a, then the first customer's id in A4. That id is a number cell when customers is
    // exported alone, but a text here, under the text column code.
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 8),
              (std::vector<std::string>{"SHEET\tMixed", "A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'A1'", "B2\tn\t5",
                                        "A3\ts\t'A2'", "B3\tn\t7", "A4\ts\t'1'"}));
    std::vector<std::string> warnings;
    const auto log = LogLines();
    // The prefix "[warn]" and its tab are seven characters, removed so that the messages can be
    // compared whole and in order.
    for (const auto& l : log)
        if (l.rfind("[warn]\t", 0) == 0) warnings.push_back(l.substr(7));
    // shop_b has shop_a's columns: no word about it.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Table \"customers\" does not have the columns of \"shop_a\" (5 columns, not 2; lacks code, qty; "
                  "has id, name, credit, joined, note); its rows are written by position under the header of "
                  "\"shop_a\"",
                  "Table \"big\" does not have the columns of \"shop_a\" (1 column, not 2; lacks code, qty; has n); "
                  "its rows are written by position under the header of \"shop_a\""}));
    // The two tables with warnings are among the four successes.
    EXPECT_NE(std::find(log.begin(), log.end(), "Succeeded 4 tables"), log.end());
}

// StoreType decides where the tables go: "1 Table 1 File" makes a workbook per table in
// DestFolder, while "1 Table 1 Sheet" adds a sheet per table to the workbook in DestFile. With no
// SheetName given, the table's name serves for the sheet, and for the file too. The sessions list
// their tables under SelectedItems or Tables, and both keys must work.
TEST_F(CliTest, ManyTablesEachToAFileOrASheetOfAnExistingWorkbook) {
    const std::string files =
        Session("f.ula",
                "ConvertType=TableSetToExcelSet\nSourceType=TableSet\nDestType=ExcelSet\n"
                "SelectedItems=shop_a,shop_b\nDestFolder=" +
                    dir.File("each") + "\nFileType=Xlsx (Excel 2007)\nStoreType=1 Table 1 File\nRecordLimit=0\n");
    ASSERT_EQ(Run({"session=" + files, "logfile=" + dir.File("run.log")}).exitCode, 0);
    // The second table is the one read back, which shows that the run went on after its first
    // file.
    EXPECT_EQ(Cells(dir.File("each/shop_b.xlsx")),
              (std::vector<std::string>{"SHEET\tshop_b", "A1\ts\t'code'", "B1\ts\t'qty'", "A2\ts\t'B1'", "B2\tn\t9"}));
    const auto log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Succeeded 2 tables"), log.end());

    // The same as .xls workbooks, and one sheet each added to an .xls made by another program.
    const std::string xlsFiles =
        Session("x.ula", "ConvertType=TableSetToExcelSet\nSelectedItems=shop_a,shop_b\nDestFolder=" + dir.File("xls") +
                             "\nFileType=Xls (Excel)\nStoreType=1 Table 1 File\n");
    ASSERT_EQ(Run({"session=" + xlsFiles}).exitCode, 0);
    // xlrd reads numbers as floating point, so the 9 of shop_b shows as 9.0.
    EXPECT_EQ(test::ReadXlsWithXlrd(dir.File("xls/shop_b.xls")),
              (std::vector<std::string>{"SHEET\tshop_b\t0", "A1\ttext\t'code'", "B1\ttext\t'qty'", "A2\ttext\t'B1'",
                                        "B2\tnumber\t9.0"}));
    const std::string xlsBook = dir.File("made.xls");
    // The run changes its destination in place, so it gets a copy and the test data stays as it
    // is.
    fs::copy_file(std::string(MARROWTAB_TEST_DATA) + "/xlwt-basic.xls", xlsBook);
    const auto xlsBefore = test::ReadXlsWithXlrd(xlsBook);
    const std::string xlsSheets =
        Session("xs.ula", "ConvertType=TableSetToExcelSet\nTables=shop_a\nDestFile=" + xlsBook +
                              "\nFileType=Xls (Excel)\nStoreType=1 Table 1 Sheet\n");
    ASSERT_EQ(Run({"session=" + xlsSheets}).exitCode, 0);
    const auto xlsAfter = test::ReadXlsWithXlrd(xlsBook);
    EXPECT_NE(std::find(xlsAfter.begin(), xlsAfter.end(), "SHEET\tshop_a\t0"), xlsAfter.end());
    // What the workbook held before must still be listed afterwards; the new sheet may only add
    // entries.
    for (const auto& c : xlsBefore) EXPECT_NE(std::find(xlsAfter.begin(), xlsAfter.end(), c), xlsAfter.end()) << c;

    // One sheet each in an existing workbook made by another program: its other sheets stay.
    const std::string book = dir.File("abc.xlsx");
    fs::copy_file(std::string(MARROWTAB_TEST_DATA) + "/openpyxl-a-b-c.xlsx", book);
    const auto before = Cells(book);
    const std::string sheets = Session("s.ula", "ConvertType=TableSetToExcelSet\nTables=shop_a\nDestFile=" + book +
                                                    "\nFileType=Xlsx (Excel 2007)\nStoreType=1 Table 1 Sheet\n");
    ASSERT_EQ(Run({"session=" + sheets}).exitCode, 0);
    const auto after = Cells(book);
    std::vector<std::string> names;
    for (const auto& c : after)
        if (c.rfind("SHEET\t", 0) == 0) names.push_back(c.substr(6));
    // The new sheet goes in before the last one, C, and not at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "shop_a", "C"}));
    // The workbook as it was before the run is kept beside it under the added extension .bak.
    EXPECT_EQ(Cells(book + ".bak"), before);
    // Cell entries do not name their sheet; they belong to the SHEET entry above them. Stopping at
    // B therefore limits the comparison to sheet A and its cells.
    for (const auto& c : before) {
        if (c == "SHEET\tB") break;
        EXPECT_NE(std::find(after.begin(), after.end(), c), after.end()) << c;
    }
}

// The program with windows says "no display" instead (tests/ui/main/test_program_start.cpp).
#ifdef MARROWTAB_NO_WINDOWS
TEST_F(CliTest, WindowModeWithoutADisplaySaysSoAndLeavesNothingBehind) {
    // HOME is the test's own folder, and the empty XDG variables count as unset, so settings or
    // state folders made by the program would appear there. The empty display variables keep a
    // desktop session of the person running the tests out of the result.
    const auto r = test::RunProcess(MARROWTAB_BIN, {},
                                    {{"HOME", dir.Path()},
                                     {"XDG_CONFIG_HOME", ""},
                                     {"XDG_STATE_HOME", ""},
                                     {"DISPLAY", ""},
                                     {"WAYLAND_DISPLAY", ""},
                                     {"QT_QPA_PLATFORM", ""}},
                                    60);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "marrowtab: this build has no windows: run with session=FILE, or see --help\n");
    // directory_iterator lists names beginning with a dot too, so a .config or .local folder would
    // show up next to the database.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"shop.db"}) << "no folders were made in the home folder";
}
#endif

// Status 2 goes with a run that could not start its work: a missing or invalid file, a table that
// is not there, a wrong combination of arguments. Status 1 goes with a script that started and
// failed. The messages are compared whole, since calling scripts may depend on their wording.
TEST_F(CliTest, ExitCodesAndMessages) {
    const std::string ok =
        Session("ok.uld",
                "ConvertType=TableToExcel\nSourceTable=customers\nDestFile=" + dir.File("o.xlsx") + "\nSheetName=S\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string stderrLine;
    };
    // The content is that of a valid session and only the extension's case differs, so the refusal
    // below comes from the name alone.
    fs::copy_file(ok, dir.File("caps.ULD"));
    const std::string dropped = Session(
        "d.uld", "ConvertType=TableToExcel\nSourceTable=nope\nDestFile=" + dir.File("d.xlsx") + "\nSheetName=S\n");
    const std::string xls = Session(
        "x.uld", "ConvertType=TableToExcel\nSourceTable=customers\nDestFile=" + dir.File("x.xls") + "\nSheetName=S\n");
    // The sessions named none.uld and ws.txt are never created. The .xls case must stay in this
    // list, because its workbook is read after the loop.
    const Case cases[] = {
        {{"session=" + dir.File("none.uld"), "database=" + dir.File("shop.db")},
         2,
         "marrowtab: session file: " + dir.File("none.uld") + " not exists.\n"},
        {{"session=" + dir.File("caps.ULD")}, 2, "marrowtab: invalid session file: " + dir.File("caps.ULD") + "\n"},
        {{"session=" + dropped}, 2, "marrowtab: session " + dropped + ": could not run: no such table: nope\n"},
        {{"session=" + xls}, 0, ""},
        {{"workspace=" + dir.File("ws.txt"), "sqlite_database=" + dir.File("shop.db")},
         2,
         "marrowtab: workspace file: " + dir.File("ws.txt") + " not exists.\n"},
        {{"dest_sql=x.sql", "database=" + dir.File("shop.db")},
         2,
         "marrowtab: can not execute sql file, check your parameter sql/source_sql/dest_sql.\n"},
        {{"session=" + ok}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0] << "\n" << r.output;
        EXPECT_EQ(r.output, c.stderrLine) << c.args[0];
    }
    // Status 0 alone would not show that the .xls extension led to a real .xls file; xlrd being
    // able to read it does.
    const auto xlsCells = test::ReadXlsWithXlrd(dir.File("x.xls"));
    ASSERT_GT(xlsCells.size(), 2u);
    EXPECT_EQ(xlsCells[0], "SHEET\tS\t0");
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("session=FILE"), std::string::npos);
    EXPECT_NE(help.output.find("sqlite_password"), std::string::npos);
    EXPECT_NE(help.output.find(" --open FILE\n"), std::string::npos) << help.output;
    // A script has no session, so the database has to be named on the command line.
    test::WriteText(dir.File("script.sql"), "CREATE TABLE made (v); INSERT INTO made VALUES (1);");
    EXPECT_EQ(Run({"sql=" + dir.File("script.sql"), "database=" + dir.File("shop.db")}).exitCode, 0);
    test::WriteText(dir.File("bad.sql"), "INSERT INTO missing VALUES (1);");
    EXPECT_EQ(Run({"sql=" + dir.File("bad.sql"), "database=" + dir.File("shop.db")}).exitCode, 1);
}

// The workbook options read from the session: a table's chosen date column, and the date columns
// detected for each table of many, become date cells under a bold, frozen, filtered header.
TEST_F(CliTest, WorkbookOptionsFromTheSessionFile) {
    const std::string options = "DateCells=1\nHeaderStyle=1\nFitColumns=1\n";
    // In Fields, | separates the columns and the date format stands after the second # of its
    // column. Thus joined is read as yyyy-mm-dd and note as dd/mm/yyyy, while id, name and credit
    // have no format.
    const std::string table =
        Session("t.uld", "ConvertType=TableToExcel\nSourceTable=customers\nDestFile=" + dir.File("c.xlsx") +
                             "\nSheetName=Customers\nRecordLimit=0\n" + options +
                             "Fields=id###|name###|credit###|joined##yyyy-mm-dd#|note##dd/mm/yyyy#\n");
    ASSERT_EQ(Run({"session=" + table, "logfile=" + dir.File("run.log")}).exitCode, 0);
    // D2 and D3 are real dates, and the empty text in D4 stays a text. The filter A1:E4 spans the
    // header and three rows over five columns, and freezing at A2 holds row 1 in place.
    EXPECT_EQ(
        test::RunPython("import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb'))['Customers']\n"
                        "print(repr(ws['D2'].value), repr(ws['D3'].value), repr(ws['D4'].value), ws['A1'].font.b,\n"
                        "      ws.freeze_panes, ws.auto_filter.ref, ws.column_dimensions['B'].width)\n",
                        dir.File("c.xlsx")),
        "datetime.datetime(2015, 3, 4, 0, 0) datetime.datetime(2016, 1, 2, 0, 0) '' True A2 A1:E4 8.0\n");
    // The note column's texts are no dates of its format: they stay text, and the log says so once.
    const auto log = LogLines();
    // One warning covers both values of note, and the empty text in joined gets none.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("[warn]", 0) == 0; }), 1);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "[warn]\tColumn \"note\" of " + dir.File("c.xlsx") +
                            ": 2 values are no date of the format dd/mm/yyyy and stayed text; the first is \"x\""),
              log.end());

    // This session has no Fields, so the date columns must be found from the data of each table.
    const std::string many = Session(
        "m.ula", "ConvertType=TableSetToExcelSet\nSelectedItems=customers,shop_a\nDestFile=" + dir.File("m.xls") +
                     "\nFileType=Xls (Excel)\nStoreType=1 Table 1 Sheet\n" + options);
    ASSERT_EQ(Run({"session=" + many, "logfile=" + dir.File("m.log")}).exitCode, 0);
    // xlrd gives fonts only with formatting_info=True. Its indexes start at zero, so cell (1, 3)
    // is D2, the first joined date; the two date cells counted for customers are the two dates of
    // that column. shop_a has two columns, hence the empty last field in its line.
    EXPECT_EQ(test::RunPython("import sys, xlrd\n"
                              "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                              "for s in b.sheets():\n"
                              "    bold = b.font_list[b.xf_list[s.cell_xf_index(0, 0)].font_index].bold\n"
                              "    kinds = [s.cell_type(r, c) for r in range(1, s.nrows) for c in range(s.ncols)]\n"
                              "    print(s.name, bold, s.panes_are_frozen, kinds.count(xlrd.XL_CELL_DATE),\n"
                              "          xlrd.xldate_as_datetime(s.cell_value(1, 3), 0) if s.ncols > 3 else '')\n",
                              dir.File("m.xls")),
              "shop_a 1 1 0 \ncustomers 1 1 2 2015-03-04 00:00:00\n");
}
