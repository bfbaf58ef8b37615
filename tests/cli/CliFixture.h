#pragma once
// The real program run from the command line: a shop database, session files written by hand,
// the run's log and the workbooks read back by openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/DbTestUtil.h"
#include "support/TestEnv.h"
#include "support/ThirdParty.h"

namespace mt::test {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDatabase(
            dir.File("shop.db"),
            "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, credit REAL, joined DATE, note);"
            "INSERT INTO customers VALUES (1, 'Ana', 1500.5, '2015-03-04', NULL), (2, 'Björn', 20, '2016-01-02', 'x'),"
            " (3, 'Chloé', NULL, NULL, 'y');"
            "CREATE TABLE shop_a (code TEXT, qty INTEGER); INSERT INTO shop_a VALUES ('A1', 5), ('A2', 7);"
            "CREATE TABLE shop_b (code TEXT, qty INTEGER); INSERT INTO shop_b VALUES ('B1', 9);"
            "CREATE TABLE big (n INTEGER); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i < 25)"
            " INSERT INTO big SELECT i FROM c;");
    }
    // Writes a session file: the given keys in [Unload] and the database in [SourceDB].
    std::string Session(const std::string& name, const std::string& keys) {
        const std::string file = dir.File(name);
        WriteText(file, "[Unload]\n" + keys + "\n[SourceDB]\nDatabase=" + dir.File("shop.db") + "\n");
        return file;
    }
    ProcessResult Run(const std::vector<std::string>& args) {
        return RunProcess(MARROWTAB_BIN, args,
                          {{"HOME", dir.Path()}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}, {"DISPLAY", ""}},
                          120);
    }
    std::vector<std::string> Cells(const std::string& file) {
        std::vector<std::string> cells;
        for (const auto& l : ReadXlsxWithOpenpyxl(file))
            if (l.rfind("ENTRY\t", 0) != 0) cells.push_back(l);
        return cells;
    }
    std::vector<std::string> LogLines(const std::string& name = "run.log") {
        std::vector<std::string> lines;
        const std::string text = ReadText(dir.File(name));
        for (std::size_t p = 0, e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
            lines.push_back(text.substr(p + 26, e - p - 26));
        return lines;
    }
    // The sheet names of a workbook, in order.
    std::vector<std::string> SheetNames(const std::string& file) {
        std::vector<std::string> names;
        for (const auto& c : Cells(file))
            if (c.rfind("SHEET\t", 0) == 0) names.push_back(c.substr(6));
        return names;
    }
    TempDir dir;
};

// Tables whose names collide once made sheet or file names, and values that need escaping.
class CliFaultTest : public CliTest {
protected:
    void SetUp() override {
        // The base must run first: it makes shop.db, on which the second script then works.
        CliTest::SetUp();
        // "x[1]" and "a/b" hold characters that Excel forbids in sheet names. The two quarterly
        // names have 33 characters, above its limit of 31. 9e999 overflows to infinity, and
        // '_x0001_' looks like the escape that xlsx uses for a control character.
        MakeDatabase(dir.File("shop.db"),
                     "CREATE TABLE \"x[1]\" (a INTEGER); INSERT INTO \"x[1]\" VALUES (42);"
                     "CREATE TABLE x (a INTEGER); INSERT INTO x VALUES (7);"
                     "CREATE TABLE \"a/b\" (a TEXT); INSERT INTO \"a/b\" VALUES ('slash');"
                     "CREATE TABLE a_b (a TEXT); INSERT INTO a_b VALUES ('underscore');"
                     "CREATE TABLE Data (n INTEGER); INSERT INTO Data VALUES (1), (2), (3), (4);"
                     "CREATE TABLE Data_2 (n INTEGER); INSERT INTO Data_2 VALUES (20);"
                     "CREATE TABLE quarterly_revenue_by_region_north (n INTEGER); INSERT INTO "
                     "quarterly_revenue_by_region_north VALUES (1);"
                     "CREATE TABLE quarterly_revenue_by_region_south (n INTEGER); INSERT INTO "
                     "quarterly_revenue_by_region_south VALUES (2);"
                     "CREATE TABLE vals (r REAL, t TEXT);"
                     "INSERT INTO vals VALUES (9e999, 'a' || char(13) || 'b'), (-9e999, '_x0001_'), (1.5, 'line' "
                     "|| char(10) || 'feed');");
    }
    // The extra keys go last and must be whole lines.
    std::string TableSession(const std::string& name, const std::string& table, const std::string& dest,
                             const std::string& more = "") {
        return Session(
            name, "ConvertType=TableToExcel\nSourceTable=" + table + "\nDestFile=" + dest + "\nSheetName=S\n" + more);
    }
    // Sets no destination, so the keys passed in must name one.
    std::string TablesSession(const std::string& name, const std::string& tables, const std::string& keys) {
        return Session(name, "ConvertType=TableSetToExcelSet\nSourceType=TableSet\nDestType=ExcelSet\nSelectedItems=" +
                                 tables + "\nFileType=Xlsx (Excel 2007)\n" + keys);
    }
    // The cells of one sheet (without the SHEET line), in openpyxl's order.
    std::vector<std::string> SheetCells(const std::string& file, const std::string& sheet) {
        std::vector<std::string> cells;
        // Turned on by the wanted SHEET line and off by the next one. The whole line is compared,
        // so "Data" does not match "Data_2"; an unknown sheet gives an empty list.
        bool in = false;
        for (const auto& c : Cells(file)) {
            if (c.rfind("SHEET\t", 0) == 0) in = c == "SHEET\t" + sheet;
            else if (in) cells.push_back(c);
        }
        return cells;
    }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        // Sorted because directory iteration has no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace mt::test
