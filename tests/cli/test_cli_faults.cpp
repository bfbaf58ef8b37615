// Command-line runs tried as careful and careless users would: no failure passes for success, no
// row is written that was not asked for, no file the run must not touch is touched, and every
// failure says why. Each case runs the real program; workbooks are read back by openpyxl.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli/CliFixture.h"

using namespace mt;
using test::CliFaultTest;
namespace fs = std::filesystem;

// The log is tried before the export starts, so a run that cannot keep its log writes no workbook
// either. The exact system reason has to reach the user.
TEST_F(CliFaultTest, ALogFileThatCannotBeWrittenStopsTheRunWithItsReason) {
    const std::string dest = dir.File("out.xlsx");
    const std::string s = TableSession("t.uld", "customers", dest);
    fs::create_directory(dir.File("folder"));
    // The three cases fail at different points: a missing parent folder and a folder in place of a
    // file fail on opening, while /dev/full opens normally and fails on writing. A check of the
    // open alone would let the last one through.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("missing/run.log"), "No such file or directory"},
        {dir.File("folder"), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& [log, reason] : cases) {
        const auto r = Run({"session=" + s, "logfile=" + log});
        EXPECT_EQ(r.exitCode, 2) << log;
        EXPECT_EQ(r.output, "marrowtab: cannot write log file " + log + ": " + reason + "\n");
        EXPECT_FALSE(fs::exists(dest)) << log;
    }
}

// Covers a destination, a log file or a query that would damage something the run has no business
// changing. Each refusal must come with status 2 and leave the folder's list of files and the
// contents of the database, a session and a locked workbook as they were.
TEST_F(CliFaultTest, FilesTheRunMustNotTouchAreRefusedBeforeAnythingIsWritten) {
    const std::string db = dir.File("shop.db");
    fs::create_directory(dir.File("sub"));
    fs::create_directory(dir.File("folder.xlsx"));
    const std::string readOnly = dir.File("locked.xlsx");
    // The workbook is produced by a normal run and locked afterwards, so the later refusal is due
    // to its mode and not to its content.
    ASSERT_EQ(Run({"session=" + TableSession("ro.uld", "shop_a", readOnly)}).exitCode, 0);
    ::chmod(readOnly.c_str(), 0444);
    const std::string pipe = dir.File("pipe.xlsx");
    // Opening a pipe with nobody at the other end blocks, so a run that treated it as a file could
    // hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string onDb = TableSession("db.uld", "customers", db, "ReplaceExistFile=-1\n");
    // The same database by another spelling: comparing path texts would miss it. The folder sub
    // has to exist for this path to resolve.
    const std::string onDbOtherName =
        TableSession("db2.uld", "customers", dir.File("sub/../shop.db"), "ReplaceExistFile=-1\n");
    const std::string plain = TableSession("plain.uld", "customers", dir.File("plain.xlsx"));
    // RETURNING makes an INSERT give rows like a select, so having a result is not enough to pass
    // as a query.
    const std::string insert =
        Session("i.ulq",
                "ConvertType=QueryToExcel\nSql=INSERT INTO shop_b VALUES ('B2', 1) RETURNING code\n"
                "DestFile=" +
                    dir.File("q.xlsx") + "\nSheetName=Q\n");
    // The first statement is harmless and the second is not. The message must quote the second,
    // which shows that the whole SQL is examined.
    const std::string drop = Session("d.ulq",
                                     "ConvertType=QueryToExcel\nSql=select * from shop_b; drop table shop_b\n"
                                     "DestFile=" +
                                         dir.File("q.xlsx") + "\nSheetName=Q\n");
    struct Case {
        std::vector<std::string> args;
        std::string stderrPart;
    };
    // Building this array also writes the session files ro2.uld, dir.uld and fifo.uld. That
    // happens before the first list of files is taken, so they do not count as changes made by a
    // run.
    const Case cases[] = {
        {{"session=" + onDb}, "the destination " + db + " is the source database"},
        {{"session=" + onDbOtherName}, "is the source database"},
        {{"session=" + plain, "logfile=" + db}, "the log file " + db + " is the database; it is not written"},
        {{"session=" + plain, "logfile=" + plain}, "the log file " + plain + " is the session file; it is not written"},
        {{"session=" + plain, "logfile=" + dir.File("plain.xlsx")},
         "the destination " + dir.File("plain.xlsx") + " is the log file"},
        {{"session=" + TableSession("ro2.uld", "customers", readOnly)},
         "cannot write " + readOnly + ": destination is read-only"},
        {{"session=" + TableSession("dir.uld", "customers", dir.File("folder.xlsx"))},
         "cannot write " + dir.File("folder.xlsx") + ": Is a directory"},
        {{"session=" + TableSession("fifo.uld", "customers", pipe, "ReplaceExistFile=-1\n")},
         "cannot write " + pipe + ": destination is not a regular file"},
        {{"session=" + insert},
         "The query is not run: it would change the database (INSERT INTO shop_b VALUES ('B2', 1) RETURNING code)"},
        {{"session=" + drop}, "it would change the database (drop table shop_b)"},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, so a failure points at the run that caused it and not at an
        // earlier one.
        const std::vector<std::string> before = Files();
        // The list of files shows what was added or removed; the contents are needed to notice a
        // file overwritten under its own name.
        const std::string dbBefore = test::ReadText(db), sessionBefore = test::ReadText(plain),
                          lockedBefore = test::ReadText(readOnly);
        const auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, c.stderrPart)) << r.output;
        EXPECT_EQ(Files(), before) << c.stderrPart;
        EXPECT_EQ(test::ReadText(db), dbBefore) << c.stderrPart;
        EXPECT_EQ(test::ReadText(plain), sessionBefore) << c.stderrPart;
        EXPECT_EQ(test::ReadText(readOnly), lockedBefore) << c.stderrPart;
    }
}

// An empty selection is an error with status 2, not an export of zero tables that passes for
// success. The four sessions cover the kinds of export, each with its own empty key.
TEST_F(CliFaultTest, ASessionWithNothingToExportSaysSo) {
    // The sessions are all written while the array is built, so their names must differ; here the
    // extension does that. They can share one destination because none of them may create it.
    const std::pair<std::string, std::string> cases[] = {
        {TablesSession("e.ula", "", "DestFile=" + dir.File("e.xlsx") + "\nStoreType=1 Table 1 Sheet\n"),
         "nothing to export: the session selects no table"},
        {Session("e.uls", "ConvertType=TableSetToExcel\nSourceType=TableSet\nDestType=Excel\nTables=\nDestFile=" +
                              dir.File("e.xlsx")),
         "nothing to export: the session selects no table"},
        {TableSession("e.uld", "", dir.File("e.xlsx")), "nothing to export: the session names no table"},
        {Session("e.ulq", "ConvertType=QueryToExcel\nSql=\nDestFile=" + dir.File("e.xlsx")),
         "nothing to export: the session has no SQL"},
    };
    for (const auto& [session, reason] : cases) {
        const auto r = Run({"session=" + session});
        EXPECT_EQ(r.exitCode, 2) << session;
        // The message must name the session as well as the reason, so that a user with many
        // sessions knows which one to mend.
        EXPECT_TRUE(Contains(r.output, "marrowtab: session " + session + ": ") && Contains(r.output, reason))
            << r.output;
        EXPECT_FALSE(fs::exists(dir.File("e.xlsx")));
    }
}

TEST_F(CliFaultTest, AnUnwritableSettingsStoreOnlyWarns) {
    // A folder where the settings file belongs makes writing fail for any user, root included,
    // which removing permissions would not do.
    fs::create_directories(dir.File(".config/marrowtab/registry.ini"));
    const auto r =
        Run({"session=" + TableSession("t.uld", "shop_a", dir.File("a.xlsx")), "logfile=" + dir.File("run.log")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Two header cells and the four cells of shop_a's two rows: the export is complete despite the
    // settings.
    EXPECT_EQ(SheetCells(dir.File("a.xlsx"), "S").size(), 2u + 4u);
    const auto log = LogLines();
    // The exit status stays 0, so the log is where this problem is looked for, with the system's
    // reason included.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("[warn]\tCan not update the recent session list: ", 0) == 0 && Contains(l, "Is a directory");
    }));
}

// SkipRows and LoadRows cut a window out of the table: skip 10 and load 2 give rows 11 and 12. The
// rule at the edge is that skipping all rows or more is an error, while a window that runs past
// the end is merely shortened.
TEST_F(CliFaultTest, RowWindowsNeverWriteASkippedRow) {
    struct Case {
        int skip, load, exitCode;
        std::vector<int> rows;  // values of big.n written, in order
        std::string stderrPart;
    };
    // The table big has 25 rows with n from 1 to 25. Skipping exactly 25 tests the boundary and 27
    // goes beyond it. Loading 0 rows succeeds with just the header, and skipping 23 with 5 to load
    // leaves 24 and 25.
    const Case cases[] = {
        {25, 5, 1, {}, "Error: Skip rows (25) >= Total rows (25)"},
        {27, 5, 1, {}, "Error: Skip rows (27) >= Total rows (25)"},
        {2, 0, 0, {}, ""},
        {23, 5, 0, {24, 25}, ""},
        {0, 3, 0, {1, 2, 3}, ""},
        {10, 2, 0, {11, 12}, ""},
    };
    for (const auto& c : cases) {
        // A workbook per case, such as w23-5.xlsx, so no case can be judged by rows that another
        // one wrote. The session file is simply overwritten.
        const std::string out = dir.File("w" + std::to_string(c.skip) + "-" + std::to_string(c.load) + ".xlsx");
        const std::string s = TableSession(
            "w.uld", "big", out,
            "LoadRowsType=PART\nSkipRows=" + std::to_string(c.skip) + "\nLoadRows=" + std::to_string(c.load) + "\n");
        const auto r = Run({"session=" + s});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.skip << "/" << c.load << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, c.stderrPart)) << r.output;
        // A refused window has no rows to compare; its status and message have been checked
        // already.
        if (c.exitCode != 0) continue;
        std::vector<std::string> expected{"A1\ts\t'n'"};
        // Row 1 is the header, so item i stands in row i + 2: for skip 10 and load 2, A2 is 11 and
        // A3 is 12.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            expected.push_back("A" + std::to_string(i + 2) + "\tn\t" + std::to_string(c.rows[i]));
        EXPECT_EQ(SheetCells(out, "S"), expected) << c.skip << "/" << c.load;
    }
}

// Names that differ in the database can become equal as sheet or file names, through shortening,
// replaced characters or overflow sheets. A later table must then take a free name, or it would
// wipe out rows written moments before in the same run.
TEST_F(CliFaultTest, SheetsAndFilesOfOneRunNeverReplaceEachOther) {
    const std::string book = dir.File("book.xlsx");
    // The order of the tables matters: Data comes before Data_2, so its overflow sheet has taken
    // the name by the time the table Data_2 is written. Excel allows no /, [ or ] in a sheet name,
    // so a/b becomes a_b and x[1] becomes x_1_.
    const auto r = Run(
        {"session=" +
             TablesSession("s.ula",
                           "quarterly_revenue_by_region_north,quarterly_revenue_by_region_south,Data,Data_2,a/b,x[1]",
                           "DestFile=" + book + "\nStoreType=1 Table 1 Sheet\nRecordLimit=3\n"),
         "logfile=" + dir.File("run.log")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Data overflows into Data_2; the table Data_2 then takes a name of its own, and so does the
    // second table whose name shares its first 28 characters with the first.
    std::vector<std::string> names = SheetNames(book);
    // Sorted because this test is about the names and not about the order of the tabs.
    std::sort(names.begin(), names.end());
    // Excel allows 31 characters in a sheet name. The first long name is cut to 28; for the
    // second, 27 characters and the four of " (2)" make exactly 31.
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Data_2", "Data_2 (2)", "a_b", "quarterly_revenue_by_region (2)",
                                               "quarterly_revenue_by_region_", "x_1_"}));
    // RecordLimit=3 shows here as three filled rows, the header included. The values 3 and 4 are
    // the continuation of the table Data.
    EXPECT_EQ(SheetCells(book, "Data_2"), (std::vector<std::string>{"A1\ts\t'n'", "A2\tn\t3", "A3\tn\t4"}));
    // The value 20 comes from the table Data_2, so neither table has replaced the other.
    EXPECT_EQ(SheetCells(book, "Data_2 (2)"), (std::vector<std::string>{"A1\ts\t'n'", "A2\tn\t20"}));
    // The values 1 and 2 tell the north table from the south one, now that their shortened names
    // no longer do.
    EXPECT_EQ(SheetCells(book, "quarterly_revenue_by_region_"), (std::vector<std::string>{"A1\ts\t'n'", "A2\tn\t1"}));
    EXPECT_EQ(SheetCells(book, "quarterly_revenue_by_region (2)"),
              (std::vector<std::string>{"A1\ts\t'n'", "A2\tn\t2"}));
    EXPECT_EQ(SheetCells(book, "a_b"), (std::vector<std::string>{"A1\ts\t'a'", "A2\ts\t'slash'"}));
    // x[1] is the table of that name, not x.
    EXPECT_EQ(SheetCells(book, "x_1_"), (std::vector<std::string>{"A1\ts\t'a'", "A2\tn\t42"}));
    const std::string log = test::ReadText(dir.File("run.log"));
    // A changed sheet name is not passed over in silence: the log names both the taken sheet and
    // the one used instead.
    EXPECT_TRUE(
        Contains(log, "[warn]\tSheet \"Data_2\" of " + book +
                          " was written by an earlier item of this run; this item writes sheet \"Data_2 (2)\""));

    // One workbook each: a/b and a_b both map to a_b.xlsx.
    ASSERT_EQ(Run({"session=" + TablesSession("f.ula", "a/b,a_b",
                                              "DestFolder=" + dir.File("each") + "\nStoreType=1 Table 1 File\n")})
                  .exitCode,
              0);
    // Only the file name needs a number. Both workbooks call their sheet a_b, since sheet names
    // have to differ only within one workbook.
    EXPECT_EQ(SheetCells(dir.File("each/a_b.xlsx"), "a_b"), (std::vector<std::string>{"A1\ts\t'a'", "A2\ts\t'slash'"}));
    EXPECT_EQ(SheetCells(dir.File("each/a_b (2).xlsx"), "a_b"),
              (std::vector<std::string>{"A1\ts\t'a'", "A2\ts\t'underscore'"}));
    // A .bak here would mean that the second table had replaced the workbook of the first.
    EXPECT_FALSE(fs::exists(dir.File("each/a_b.xlsx.bak")));
}

TEST_F(CliFaultTest, ValuesComeBackAsTheyWere) {
    const std::string out = dir.File("vals.xlsx");
    ASSERT_EQ(Run({"session=" + TableSession("v.uld", "vals", out)}).exitCode, 0);
    // A number cell cannot hold an infinity, so those values are written as the texts Inf and
    // -Inf. A carriage return is written as _x000D_, because an XML parser turns a bare one into a
    // line feed. The line feed in B4 needs no such care; its \n is how Python prints it.
    EXPECT_EQ(SheetCells(out, "S"),
              (std::vector<std::string>{"A1\ts\t'r'", "B1\ts\t't'", "A2\ts\t'Inf'", "B2\ts\t'a_x000D_b'",
                                        "A3\ts\t'-Inf'", "B3\ts\t'_x0001_'", "A4\tn\t1.5", "B4\ts\t'line\\nfeed'"}));
    // openpyxl leaves the format's escape of CR in place; undone as the format says, it is a CR again.
    const std::string cr = test::RunPython(
        "import sys, openpyxl\n"
        "from openpyxl.utils.escape import unescape\n"
        "print(repr(unescape(openpyxl.load_workbook(sys.argv[1]).active['B2'].value)))\n",
        out);
    EXPECT_EQ(cr, "'a\\rb'\n");
}

// The destination already has a sheet of its own, so the run must read the workbook before it can
// write to it. When that reading fails, the workbook must stay byte for byte the same.
TEST_F(CliFaultTest, AnOversizedTextInTheDestinationEndsTheReadAndLeavesTheFile) {
    // The workbook is put together part by part with zipfile, as a library might refuse or shorten
    // such a text. Cell A1 refers to shared string 0, which holds the long text.
    const std::string book = dir.File("huge.xlsx");
    // 100,000 characters in one shared string: more than a cell holds.
    test::RunPython(
        "import sys, zipfile\n"
        "ns = 'xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"'\n"
        "rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('[Content_Types].xml', '<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">'\n"
        "        '<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>'\n"
        "        '<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>')\n"
        "    z.writestr('_rels/.rels', '<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
        "        '<Relationship Id=\"rId1\" Type=\"' + rel + '/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>')\n"
        "    z.writestr('xl/workbook.xml', '<workbook ' + ns + ' xmlns:r=\"' + rel + '\"><sheets><sheet name=\"Data\" "
        "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
        "        '<Relationship Id=\"rId1\" Type=\"' + rel + '/worksheet\" Target=\"worksheets/sheet1.xml\"/>'\n"
        "        '<Relationship Id=\"rId2\" Type=\"' + rel + '/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>')\n"
        "    z.writestr('xl/sharedStrings.xml', '<sst ' + ns + '><si><t>' + 'a' * 100000 + '</t></si></sst>')\n"
        "    z.writestr('xl/worksheets/sheet1.xml', '<worksheet ' + ns + '><sheetData><row r=\"1\"><c r=\"A1\" "
        "t=\"s\"><v>0</v></c></row></sheetData></worksheet>')\n",
        book);
    const std::string before = test::ReadText(book);
    const auto r = Run({"session=" + TableSession("h.uld", "shop_a", book)});
    // Status 1, unlike the refusals above with status 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(
        r.output, "A text in the shared strings is longer than 32767 characters, more than a workbook cell can hold"))
        << r.output;
    // The bytes are compared, not the cells, so even an equivalent rewrite of the workbook would
    // count as a change.
    EXPECT_EQ(test::ReadText(book), before);
}

// Three kinds of trouble are told apart. A line that names no usable session is noted and passed
// over, a session with a failed item lets the next one run, and a session that cannot run at all
// ends the workspace. All of them make the final status 1.
TEST_F(CliFaultTest, AWorkspaceGoesPastLinesNamingNoSessionAndStopsAtASessionThatFails) {
    const std::string good = TableSession("good.uld", "shop_a", dir.File("good.xlsx"));
    // The extension is in capitals, which makes this an invalid session file although its content
    // is good.
    const std::string caps = TableSession("caps.ULD", "shop_a", dir.File("caps.xlsx"));
    // One of its items fails, which is no reason to stop; a session whose table is gone does not run.
    const std::string partly = TablesSession("partly.ula", "shop_b,nope",
                                             "DestFile=" + dir.File("partly.xlsx") + "\nStoreType=1 Table 1 Sheet\n");
    const std::string dropped = TableSession("dropped.uld", "nope", dir.File("dropped.xlsx"));
    const std::string after = TableSession("after.uld", "shop_a", dir.File("after.xlsx"));
    const std::string ws = dir.File("ws.txt");
    // The order is part of the test: the unusable lines come first, to show that good still runs
    // after them, and after comes last, to show that nothing follows dropped.
    test::WriteText(ws, dir.File("missing.uld") + "\n\n" + caps + "\n" + good + "\n" + partly + "\n" + dropped + "\n" +
                            after + "\n");
    const auto r = Run({"workspace=" + ws, "database=" + dir.File("shop.db"), "logfile=" + dir.File("run.log")});
    EXPECT_EQ(r.exitCode, 1);
    // Five lines go wrong: the missing file, the blank line, caps, partly and dropped. The first
    // is told in full and the other four are counted. The full stop before the comma belongs to
    // the quoted message.
    EXPECT_EQ(r.output, "marrowtab: workspace " + ws + ": session file: " + dir.File("missing.uld") +
                            " not exists., and 4 more; the sessions after " + dropped + " did not run\n");
    EXPECT_EQ(SheetCells(dir.File("good.xlsx"), "S").size(), 2u + 4u);
    // The sheet of the table that exists is kept, although the other item of that session failed.
    EXPECT_EQ(SheetNames(dir.File("partly.xlsx")), std::vector<std::string>{"shop_b"});
    EXPECT_FALSE(fs::exists(dir.File("caps.xlsx")));
    EXPECT_FALSE(fs::exists(dir.File("dropped.xlsx")));
    EXPECT_FALSE(fs::exists(dir.File("after.xlsx")));
    const auto log = LogLines();
    // The double space in the second message is where the blank line's empty path goes. The [info]
    // line for dropped shows that this session was taken up before it failed.
    for (const std::string& line : {"[error]\tsession file: " + dir.File("missing.uld") + " not exists.",
                                    std::string("[error]\tsession file:  not exists."),
                                    "[error]\tinvalid session file: " + caps, "[info]\t" + dropped})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    // A session gets its [info] line when it is taken up, so its absence shows that this one was
    // not even begun.
    EXPECT_EQ(std::find(log.begin(), log.end(), "[info]\t" + after), log.end());

    // A blank line alone fails the run too: its error line and a status of 0 would disagree.
    const std::pair<std::string, std::string> cases[] = {
        {good + "\n\n", "session file:  not exists."},
        {good + "\n" + dir.File("gone.uld") + "\n", "session file: " + dir.File("gone.uld") + " not exists."},
        {good + "\n" + caps + "\n", "invalid session file: " + caps},
    };
    // With a single error there is no "and 1 more" and no word about sessions left out, so the
    // message ends with the reason.
    for (const auto& [lines, reason] : cases) {
        test::WriteText(ws, lines);
        const auto one = Run({"workspace=" + ws, "database=" + dir.File("shop.db")});
        EXPECT_EQ(one.exitCode, 1) << lines;
        EXPECT_EQ(one.output, "marrowtab: workspace " + ws + ": " + reason + "\n");
    }
    // The line break at the end of the file does not count as a blank line, otherwise this run
    // would fail like the first case above. Naming the same session twice is allowed.
    test::WriteText(ws, good + "\n" + good + "\n");
    const auto clean = Run({"workspace=" + ws, "database=" + dir.File("shop.db")});
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_EQ(clean.output, "");
}

// Standard error gives the first failed item with its reason and counts the others; the log lists
// them all. The items are nope and gone, so one is named and "1 more" follows.
TEST_F(CliFaultTest, FailuresNameTheItemAndItsError) {
    const auto r = Run({"session=" + TablesSession("m.ula", "shop_a,nope,gone",
                                                   "DestFile=" + dir.File("m.xlsx") + "\nStoreType=1 Table 1 Sheet\n"),
                        "logfile=" + dir.File("run.log")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, ", Table: nope: no such table: nope, and 1 more\n")) << r.output;
    const auto log = LogLines();
    const auto at = std::find(log.begin(), log.end(), "Failed (partly) tables:");
    // Stops here if the heading is missing, because at would then be the end of the log and must
    // not be indexed.
    ASSERT_NE(at, log.end());
    // The heading and two items must be the last three lines. This also makes at[1] and at[2]
    // valid.
    ASSERT_EQ(log.end() - at, 3);
    EXPECT_TRUE(at[1].rfind("DB: ", 0) == 0 && Contains(at[1], ", Table: nope")) << at[1];
    EXPECT_TRUE(Contains(at[2], ", Table: gone")) << at[2];

    // A query that fails: its error and statement on the run's log, and the reason on standard error.
    const std::string q =
        Session("bad.ulq", "ConvertType=QueryToExcel\nSql=select * frm shop_a\nDestFile=" + dir.File("b.xlsx"));
    // The query is the session's one item, so its failure means that nothing ran: status 2, where
    // the failed tables above gave 1.
    const auto bad = Run({"session=" + q, "logfile=" + dir.File("q.log")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.output, "marrowtab: session " + q + ": could not run: near \"frm\": syntax error\n");
    // The raw text is read because the error and its statement form one entry over two lines, and
    // the CR LF line ends are part of what is checked.
    EXPECT_TRUE(Contains(test::ReadText(dir.File("q.log")),
                         "[error]\tRun sql error: near \"frm\": syntax error\r\nselect * frm shop_a\r\n"));

    // A missing session file is reported as missing, not as a logon failure.
    const auto missing = Run({"session=" + dir.File("none.uld")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.output, "marrowtab: session file: " + dir.File("none.uld") + " not exists.\n");
}

TEST_F(CliFaultTest, AQueryWithColumnPositionsButNoNamesExportsThoseColumns) {
    // Written by hand: positions without SelectedColumnNames. The header and the values must be
    // the same two columns.
    const std::string s = Session("q.ulq",
                                  "ConvertType=QueryToExcel\nSql=select id, name, credit from customers order by id\n"
                                  "Columns=1|3\nSelectedColumnNames=\nDestFile=" +
                                      dir.File("q.xlsx") + "\nSheetName=S\nSaveType=Replace\n");
    const auto r = Run({"session=" + s});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The third customer has no B4, as its credit gives no cell.
    EXPECT_EQ(SheetCells(dir.File("q.xlsx"), "S"),
              (std::vector<std::string>{"A1\ts\t'id'", "B1\ts\t'credit'", "A2\tn\t1", "B2\tn\t1500.5", "A3\tn\t2",
                                        "B3\tn\t20", "A4\tn\t3"}));
}

// Scripts and queries are logged with their statements, and a statement may carry an encryption
// key. Whatever way the key is written, and whether the statement works or fails, the log must
// show *** in its place and standard error must not show it.
TEST_F(CliFaultTest, NoKeyOfAScriptOrQueryReachesTheLog) {
    // Encrypted with the key that two of the cases use, so their ATTACH can succeed and the select
    // after it has a row to read.
    test::MakeDatabase(dir.File("other.db"), "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('attached');", "chacha20",
                       "sk-attach");
    // A folder cannot be attached as a database, so the cases that use it take the path where a
    // failed statement is reported.
    fs::create_directory(dir.File("folder.db"));
    struct Case {
        std::string argument;  // the script's argument; empty: the statement is a query session's SQL
        std::string statement;
        std::string secret;
    };
    // The variants are those a simple search would miss: other quotes, no quotes, small letters,
    // line breaks around the equals sign, brackets, a hexadecimal literal and a key inside a file
    // URI.
    const Case cases[] = {
        {"sql", "PRAGMA key = 'sk-one';", "sk-one"},
        {"source_sql", "pragma rekey=\"sk-two\";", "sk-two"},
        {"sql", "SELECT 1;\nPRAGMA\n  hexkey\n  =\n  '736b33';", "736b33"},
        {"sql", "PRAGMA hexrekey = 736b34;", "736b34"},
        {"sql", "PRAGMA key('sk-five');", "sk-five"},
        {"sql", "ATTACH '" + dir.File("other.db") + "' AS o KEY 'sk-attach'; SELECT * FROM o.t;", "sk-attach"},
        {"sql", "ATTACH '" + dir.File("folder.db") + "' AS o KEY x'736b37';", "736b37"},
        {"source_sql", "ATTACH 'file:" + dir.File("x.db") + "?cipher=chacha20&key=sk-eight' AS o;", "sk-eight"},
        // Query sessions: the statement is logged with its error, and is the failed item's name.
        {"", "ATTACH '" + dir.File("other.db") + "' AS o KEY 'sk-attach'; SELECT v FROM o.t", "sk-attach"},
        {"", "ATTACH '" + dir.File("folder.db") + "' AS o KEY 'sk-ten'; SELECT 1", "sk-ten"},
        {"", "PRAGMA hexkey = 736b3131; SELECT 1", "736b3131"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new database for each case, as setting or changing a key could affect the runs that
        // follow. The counter goes up here and numbers the case's other files as well: k1.db,
        // k1.log, k1.ulq.
        const std::string db = dir.File("k" + std::to_string(++n) + ".db");
        test::MakeDatabase(db, "CREATE TABLE t (v TEXT);");
        const std::string log = dir.File("k" + std::to_string(n) + ".log");
        std::vector<std::string> args{"logfile=" + log};
        if (c.argument.empty()) {
            const std::string s = dir.File("k" + std::to_string(n) + ".ulq");
            // Written out with its sections so that [SourceDB] names this case's own database.
            test::WriteText(s, "[Unload]\nConvertType=QueryToExcel\nSql=" + c.statement +
                                   "\nDestFile=" + dir.File("k" + std::to_string(n) + ".xlsx") +
                                   "\nSheetName=Q\n[SourceDB]\nDatabase=" + db + "\n");
            args.push_back("session=" + s);
        } else {
            test::WriteText(dir.File("k.sql"), c.statement);
            args.push_back(c.argument + "=" + dir.File("k.sql"));
            args.push_back("database=" + db);
        }
        // The exit status is not compared, because some of the statements are meant to fail and
        // others to work.
        const auto r = Run(args);
        const std::string text = test::ReadText(log);
        // Shows that the statement was logged with its key masked. Without this, an empty log
        // would pass the next check.
        EXPECT_TRUE(Contains(text, "***")) << c.statement << "\n" << text;
        EXPECT_FALSE(Contains(text, c.secret)) << c.statement << "\n" << text;
        EXPECT_FALSE(Contains(r.output, c.secret)) << c.statement << "\n" << r.output;
    }
}

// SQLite in WAL mode normally moves the log into the database file and deletes it when the last
// connection closes. An export only reads, so it must see the rows in the log and still leave both
// files byte for byte as they were, with or without encryption.
TEST_F(CliFaultTest, AnExportLeavesTheDatabaseFilesAsTheyWere) {
    struct Case {
        const char* name;
        const char* cipher;
        bool keepLog;
    };
    // The third case has no log beside it, to show that reading such a database does not leave one
    // behind either.
    const Case cases[] = {{"plain", nullptr, true}, {"encrypted", "chacha20", true}, {"checkpointed", nullptr, false}};
    for (const auto& c : cases) {
        const std::string db = dir.File(std::string(c.name) + ".db");
        // The second row is only in the log.
        test::MakeWalDatabase(db, "CREATE TABLE t (n INTEGER, s TEXT); INSERT INTO t VALUES (1, 'in file');",
                              "INSERT INTO t VALUES (2, 'in log');", c.keepLog, c.cipher, "wal pw");
        ASSERT_EQ(fs::exists(db + "-wal"), c.keepLog) << c.name;
        if (c.keepLog) {
            // An empty log would mean that the second row is already in the database file, and the
            // case would test nothing.
            ASSERT_GT(fs::file_size(db + "-wal"), 0u) << c.name;
        }
        const std::string dbBefore = test::ReadText(db);
        const std::string walBefore = c.keepLog ? test::ReadText(db + "-wal") : std::string();
        const std::string out = dir.File(std::string(c.name) + ".xlsx");
        std::vector<std::string> args{
            "session=" + Session(std::string(c.name) + ".uld",
                                 "ConvertType=TableToExcel\nSourceTable=t\nDestFile=" + out + "\nSheetName=S\n"),
            "database=" + db};
        // The database without a cipher is opened with no password argument at all.
        if (c.cipher) args.push_back("sqlite_password=wal pw");
        const auto r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
        // The row "in log" proves that the log was read; looking at the database file alone would
        // give one row.
        EXPECT_EQ(SheetCells(out, "S"), (std::vector<std::string>{"A1\ts\t'n'", "B1\ts\t's'", "A2\tn\t1",
                                                                  "B2\ts\t'in file'", "A3\tn\t2", "B3\ts\t'in log'"}))
            << c.name;
        // Compared inside EXPECT_TRUE, so a failure prints the message and not two binary files.
        EXPECT_TRUE(test::ReadText(db) == dbBefore) << c.name << ": the database file changed";
        // Works both ways: an existing log must not be removed, and a missing one must not appear.
        EXPECT_EQ(fs::exists(db + "-wal"), c.keepLog) << c.name;
        if (c.keepLog) {
            EXPECT_TRUE(test::ReadText(db + "-wal") == walBefore) << c.name << ": the log changed";
        }
    }
    // A script may still write, and what it wrote is there for the next run.
    const std::string db = dir.File("plain.db");
    test::WriteText(dir.File("w.sql"), "INSERT INTO t VALUES (3, 'by script');");
    ASSERT_EQ(Run({"sql=" + dir.File("w.sql"), "database=" + db}).exitCode, 0);
    const std::string out = dir.File("after.xlsx");
    ASSERT_EQ(Run({"session=" + Session("after.uld",
                                        "ConvertType=TableToExcel\nSourceTable=t\nDestFile=" + out + "\nSheetName=S\n"),
                   "database=" + db})
                  .exitCode,
              0);
    const auto cells = SheetCells(out, "S");
    // The last two entries are the new row. It is the third after the header, hence row 4.
    EXPECT_EQ(std::vector<std::string>(cells.end() - 2, cells.end()),
              (std::vector<std::string>{"A4\tn\t3", "B4\ts\t'by script'"}));
}
