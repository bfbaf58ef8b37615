#pragma once
// The real program run from the command line: a shop database, session files written by hand,
// the run's log and the workbooks read back by openpyxl.
#include <gtest/gtest.h>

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
        return RunProcess(MARROWTAB_BIN, args, {{"HOME", dir.Path()}, {"XDG_CONFIG_HOME", ""}, {"DISPLAY", ""}}, 120);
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

}  // namespace mt::test
