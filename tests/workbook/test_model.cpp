/*
 * Exercises the workbook held in memory: its list of sheets with the lookup by name, its cells,
 * and the table of shared strings that text cells point into by index. Setting a text takes a
 * reference in that table, and overwriting or deleting the cell gives it back, so the cell tests
 * check the table too. Other tests drive TXc12DataSST alone to compare indexes and byte totals
 * directly. The random tests use a fixed seed and an independent answer, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/UStrUtils.h"
#include "support/TestEnv.h"
#include "workbook/model/UXLSReadWriteII5.h"

using namespace mt;
using test::ErrorOf;

TEST(WorkbookModelTest, SheetsNamesAndWarnings) {
    TXLSReadWriteII5 book;
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.Sheet(0).Name(), "Sheet1");
    EXPECT_EQ(book.Version(), TExcelVersion::xvExcel2007);
    book.InsertSheets(1, 1);
    EXPECT_EQ(book.Sheet(1).Name(), "Sheet2");
    // The number in a default name does not follow the position: with Sheet1 and Sheet2 present,
    // the sheet put at index 0 becomes Sheet3.
    book.InsertSheets(0, 1);
    EXPECT_EQ(book.Sheet(0).Name(), "Sheet3") << "inserted before the sheet that was at the index";
    EXPECT_EQ(book.Sheet(1).Name(), "Sheet1");

    book.Errors().listEnabled = true;
    // Names are compared without case, so "sheet2" collides with Sheet2. The rename is refused
    // with a warning and the old name stays.
    book.Sheet(0).SetName("sheet2");
    EXPECT_EQ(book.Sheet(0).Name(), "Sheet3");
    EXPECT_EQ(book.Errors().warnings, 1);
    EXPECT_EQ(book.Errors().messages,
              std::vector<std::string>{"W3003: There is allready a sheet with name \"sheet2\""});

    book.Sheet(0).SetName(std::string(40, 'x'));
    EXPECT_EQ(book.Sheet(0).Name(), std::string(31, 'x'));
    // Each character a sheet name may not hold becomes one underscore, the quotes at both ends
    // included, so 18 characters stay 18.
    book.Sheet(0).SetName("'a[b]c:d*e?f/g\\h\x01'");
    EXPECT_EQ(book.Sheet(0).Name(), "_a_b_c_d_e_f_g_h__");
    book.Sheet(0).SetName("Sales & Costs");
    EXPECT_EQ(book.SheetByName("SALES & COSTS"), &book.Sheet(0));
    EXPECT_EQ(book.SheetByName("nope"), nullptr);

    // A count that runs past the end is cut: of three sheets, five from index 1 on removes the two
    // that exist. An index beyond the list removes nothing.
    book.DeleteSheets(1, 5);
    EXPECT_EQ(book.SheetCount(), 1);
    book.DeleteSheets(3, 1);
    EXPECT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(TXLSErrorManager::Text(6003), "6003: Workbook not empty. Data will be discarded when changing filetype.");
    book.Errors().listEnabled = false;
    EXPECT_EQ(ErrorOf([&] { book.Errors().Error(1004); }), "E1004: File is encrypted, password is wrong.");
}

TEST(WorkbookModelTest, SheetsAreFoundByNameAfterEveryChangeOfTheList) {
    // The workbook's index of names against a search of the list, over inserts, renames (to free,
    // taken and differently cased names), deletes, version switches and a read.
    TXLSReadWriteII5 book;
    std::mt19937 random(7);
    // Chosen to collide: "sheet2" and "SHEET3" match default names in another case, "a" and "A"
    // match each other. The rename below passes the number of entries, nine, to pick.
    const std::vector<std::string> names = {"Sheet1", "sheet2", "SHEET3", "Sheet5", "a", "A", "Data", "data_2", ""};
    // The reference answer: a walk over the sheets comparing upper-cased names, without the index.
    const auto search = [&](const std::string& name) -> TXLSWorksheet* {
        for (int i = 0; i < book.SheetCount(); ++i)
            if (UpperCase(book.Sheet(i).Name()) == UpperCase(name)) return &book.Sheet(i);
        return nullptr;
    };
    // An ASSERT inside a lambda leaves only the lambda, so the loop asks HasFatalFailure after
    // each call and stops at the first bad step.
    const auto check = [&](const std::string& when) {
        for (const auto& n : names) ASSERT_EQ(book.SheetByName(n), search(n)) << when << ", name " << n;
        std::set<std::string> seen;
        for (int i = 0; i < book.SheetCount(); ++i) {
            ASSERT_EQ(book.SheetByName(book.Sheet(i).Name()), &book.Sheet(i)) << when;
            ASSERT_EQ(book.IndexOf(&book.Sheet(i)), i) << when;
            ASSERT_TRUE(seen.insert(UpperCase(book.Sheet(i).Name())).second)
                << when << ", twice: " << book.Sheet(i).Name();
        }
    };
    for (int step = 0; step < 600; ++step) {
        const int count = book.SheetCount();
        // Gives a number from 0 to n - 1. The lower bound of 1 keeps the remainder defined when
        // the list is empty.
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(n, 1))); };
        switch (random() % 5) {
            case 0: book.InsertSheets(pick(count + 1), 1 + pick(2)); break;
            case 1:
            case 2:
                if (count > 0) book.Sheet(pick(count)).SetName(names[static_cast<std::size_t>(pick(9))]);
                break;
            case 3: book.DeleteSheets(pick(count), 1 + pick(2)); break;
            default:
                if (step % 40 == 0)
                    book.SetVersion(book.Version() == TExcelVersion::xvExcel97 ? TExcelVersion::xvExcel2007
                                                                               : TExcelVersion::xvExcel97);
        }
        check("step " + std::to_string(step));
        if (HasFatalFailure()) return;
    }
    // Reading replaces the sheet list, so names given before it must have left the index as well.
    book.ReadFromFile(std::string(MARROWTAB_TEST_DATA) + "/openpyxl-a-b-c.xlsx");
    check("after a read");
    ASSERT_NE(book.SheetByName("b"), nullptr);
    EXPECT_EQ(book.SheetByName("b")->Name(), "B");
    EXPECT_EQ(book.SheetByName("Data"), nullptr);
}

TEST(WorkbookModelTest, NumberCompactionCodesReadBackExactly) {
    struct Case {
        double value;
        std::uint8_t code;
        std::int64_t payload;
    };
    // The code tells how the payload scales back: 0.5 is 50 hundredths, 0.0625 is 625
    // ten-thousandths, and 3, 300 and 70000 take the narrowest integer that fits. 1e10 exceeds 32
    // bits and 1.0000000000001 needs more than four decimals, so they stay doubles, as do zero and
    // -0.25.
    const Case cases[] = {{0.5, xcCents, 50},
                          {0.0625, xcTenThousandths, 625},
                          {3, xcInt8, 3},
                          {-0.25, xcDouble, 0},
                          {0, xcDouble, 0},
                          {300, xcInt16, 300},
                          {70000, xcInt32, 70000},
                          {1e10, xcDouble, 0},
                          {-3.5, xcCents, -350},
                          {0.1, xcCents, 10},
                          {1.0000000000001, xcDouble, 0},
                          {123.4567, xcTenThousandths, 1234567},
                          {-2147483647.0, xcDouble, 0}};
    TXLSReadWriteII5 book;
    TXLSWorksheet& sheet = book.Sheet(0);
    int row = 0;
    for (const auto& c : cases) {
        std::int64_t payload = 0;
        EXPECT_EQ(TXLSCellMMU::NumberCode(c.value, payload), c.code) << c.value;
        if (c.code != xcDouble) {
            EXPECT_EQ(payload, c.payload) << c.value;
        }
        // Arguments are column, then row. The value read back is compared exactly, since a compact
        // code must give the same double again.
        sheet.SetNumber(0, row, c.value);
        EXPECT_EQ(sheet.GetNumber(0, row), c.value) << c.value;
        EXPECT_EQ(sheet.CellType(0, row), TXLSCellType::xctFloat);
        ++row;
    }
}

TEST(WorkbookModelTest, SharedStringsCountsFormsAndEscapes) {
    TXLSReadWriteII5 book;
    TXLSWorksheet& s = book.Sheet(0);
    for (int r = 0; r < 1000; ++r) s.SetText(0, r, "same");
    ASSERT_EQ(book.SST().UsedCount(), 1u);
    EXPECT_EQ(book.SST().RefCount(0), 1000u);
    for (int r = 1; r < 1000; ++r) s.SetText(0, r, "other");
    EXPECT_EQ(book.SST().RefCount(0), 1u);
    EXPECT_EQ(book.SST().RefCount(1), 999u);
    // The last reference to "same" must go before the new text is added; the other way round slot
    // 0 would still be taken and "third" would get index 2.
    s.SetText(0, 0, "third");
    EXPECT_EQ(book.SST().Text(0), "third") << "the freed slot is reused";

    s.SetText(1, 0, "café");
    s.SetText(2, 0, "日本");
    TXLSCellValue v;
    s.GetCell(1, 0, v);
    // The é is within Latin-1, so one byte a character is enough; the two characters of 日本 need
    // the wide form.
    EXPECT_TRUE(book.SST().IsOneByteForm(v.sstIndex));
    EXPECT_EQ(s.GetString(1, 0), "café");
    s.GetCell(2, 0, v);
    EXPECT_FALSE(book.SST().IsOneByteForm(v.sstIndex));
    EXPECT_EQ(s.GetString(2, 0), "日本");
    // In a workbook of the newer format "_x0041_" would read as the escape of "A", so its first
    // underscore is itself escaped to keep the text literal.
    s.SetText(3, 0, "a_x0041_b");
    EXPECT_EQ(s.GetString(3, 0), "a_x005F_x0041_b");

    EXPECT_NO_THROW(s.SetText(4, 0, std::string(32767, 'a')));
    EXPECT_EQ(ErrorOf([&] { s.SetText(5, 0, std::string(32768, 'a')); }),
              "Text of 32768 characters is longer than a cell can hold (32767)");
    EXPECT_EQ(s.CellType(5, 0), TXLSCellType::xctNone);
}

TEST(WorkbookModelTest, RowsAppendInPlaceAndRebuildOnMiddleInserts) {
    TXLSReadWriteII5 book;
    TXLSWorksheet& s = book.Sheet(0);
    // The columns come as 5, 2, 3, so the row has to be put in order, and column 5 then changes
    // from a number to text.
    s.SetNumber(5, 2, 5);
    s.SetText(2, 2, "two");
    s.SetNumber(3, 2, 3);
    s.SetText(5, 2, "five");
    s.SetBoolean(9, 2, true);
    s.SetError(7, 2, "#DIV/0!");
    s.SetBlank(0, 700);
    EXPECT_EQ(s.GetString(2, 2), "two");
    EXPECT_EQ(s.GetNumber(3, 2), 3);
    EXPECT_EQ(s.GetString(5, 2), "five");
    EXPECT_EQ(s.CellType(4, 2), TXLSCellType::xctNone);
    EXPECT_EQ(s.CellType(9, 2), TXLSCellType::xctBoolean);
    TXLSCellValue v;
    s.GetCell(7, 2, v);
    EXPECT_EQ(std::string(ErrorCodeText(v.errorCode)), "#DIV/0!");
    EXPECT_EQ(book.SST().UsedCount(), 2u) << "the number overwritten by text holds no string";
    s.Delete(5, 2);
    EXPECT_EQ(book.SST().UsedCount(), 1u);

    s.CalcDimensions();
    EXPECT_EQ(s.Dimension().firstRow, 2) << "blank cells do not count";
    EXPECT_EQ(s.Dimension().lastRow, 2);
    EXPECT_EQ(s.Dimension().firstCol, 2);
    EXPECT_EQ(s.Dimension().lastCol, 9);
    TXLSReadWriteII5 empty;
    empty.Sheet(0).CalcDimensions();
    // Without cells the bounds stay inverted, first far above last, so a loop from first to last
    // does nothing.
    EXPECT_EQ(empty.Sheet(0).Dimension().firstRow, 2147483647);
    EXPECT_EQ(empty.Sheet(0).Dimension().lastCol, -2147483646);
}

TEST(WorkbookModelTest, SharedStringIndexSizedFromAWrongCount) {
    // Told far too few texts, then far too many: every text is still found once, at the index it
    // first got, and freed entries leave the index.
    TXc12DataSST sst;
    sst.ReserveIndex(10);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 20000; ++i) first.push_back(sst.AddString("text number " + std::to_string(i)));
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(first[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i));
    // Resizing with entries present must carry all of them over: the adds below have to find the
    // old entries, not make new ones.
    sst.ReserveIndex(300000);
    for (int i = 19999; i >= 0; i -= 7)
        EXPECT_EQ(sst.AddString("text number " + std::to_string(i)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(sst.UsedCount(), 20000u);
    // Texts of every length around the hash's eight-byte steps, and the two stored forms.
    for (const char* t : {"", "a", "abcdefg", "abcdefgh", "abcdefghi", "gr\xC3\xBCn", "\xE4\xB8\xAD\xE6\x96\x87"}) {
        const std::uint32_t k = sst.AddString(t);
        EXPECT_EQ(sst.AddString(t), k) << t;
        EXPECT_EQ(sst.Text(k), t);
    }
    // A text whose only reference goes is no longer found; its slot is used again.
    const std::uint32_t lone = sst.AddString("only once");
    // The only reference goes, and resizing right after must not bring the freed entry back into
    // the index.
    sst.Release(lone);
    sst.ReserveIndex(400000);
    EXPECT_EQ(sst.AddString("a new text"), lone);
    EXPECT_NE(sst.AddString("only once"), lone);
}

TEST(WorkbookModelTest, SharedStringTextBytesCountEachFormInUtf8) {
    // The total bounds the part's size (and decides ZIP64 room): adding and freeing texts of each
    // stored form must leave it exact.
    TXc12DataSST sst;
    const std::vector<std::string> texts = {"plain", "gr\xC3\xBCn", "\xE4\xB8\xAD\xE6\x96\x87",
                                            "smile \xF0\x9F\x98\x80", ""};
    std::uint64_t expected = 0;
    std::vector<std::uint32_t> indexes;
    for (const auto& t : texts) {
        indexes.push_back(sst.AddString(t));
        expected += t.size();
        EXPECT_EQ(sst.TextBytes(), expected) << t;
    }
    const std::uint32_t rich = sst.AddRichString("r\xC3\xA9sum\xC3\xA9", "<si><r><t>x</t></r></si>");
    // A rich entry counts its text and its XML: 8 bytes for the text, whose two é take two each,
    // and 24 for the XML.
    EXPECT_EQ(sst.TextBytes(), expected + 8 + 24);
    std::string_view ascii;
    EXPECT_TRUE(sst.AsciiText(indexes[0], ascii));
    EXPECT_EQ(ascii, "plain");
    EXPECT_FALSE(sst.AsciiText(indexes[1], ascii));
    EXPECT_FALSE(sst.AsciiText(rich, ascii));
    sst.Release(rich);
    EXPECT_EQ(sst.TextBytes(), expected);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        sst.Release(indexes[k]);
        expected -= texts[k].size();
        EXPECT_EQ(sst.TextBytes(), expected) << texts[k];
    }
    EXPECT_EQ(sst.UsedCount(), 0u);
}

TEST(WorkbookModelTest, SharedStringIndexBatchedFindsWhatTheDirectOneFinds) {
    // The same adds, re-adds and releases against an index batched once it grows past its first
    // slots and one never batched: every call must answer the same, and a live text must always be
    // found.
    struct Run {
        std::vector<std::uint32_t> answers;
        std::vector<std::string> finalTexts;
        std::uint64_t textBytes = 0;
        // Adds that met a live text; checked at the end so that the comparison cannot pass for
        // want of hits.
        std::size_t found = 0;
    };
    const auto run = [](std::size_t batchedFrom) {
        test::Override<std::size_t> batched(TXc12DataSST::BatchedIndexSlots(), batchedFrom);
        Run out;
        TXc12DataSST sst;
        // Texts read from a file, one of them twice: the first is the one found.
        sst.AppendString("read");
        // AppendString adds without looking for an equal text, so "read" fills slots 0 and 1.
        sst.AppendString("read");
        out.answers.push_back(sst.AddString("read"));
        std::mt19937 rng(7);
        std::unordered_map<std::string, std::uint32_t> live;
        // One entry for each reference taken, so Release is never called more often than an add.
        std::vector<std::pair<std::string, std::uint32_t>> refs;
        for (int step = 0; step < 200000; ++step) {
            const unsigned op = rng() % 100;
            if (op < 15 && !refs.empty()) {
                const std::size_t k = rng() % refs.size();
                const std::uint32_t index = refs[k].second;
                sst.Release(index);
                const auto it = live.find(refs[k].first);
                // A rich entry of the same text may have its own index, so the expectation is
                // dropped only when the entry it names loses its last reference.
                if (sst.RefCount(index) == 0 && it != live.end() && it->second == index) live.erase(it);
                refs[k] = refs.back();
                refs.pop_back();
                continue;
            }
            if (op == 15) {
                sst.ReserveIndex(sst.UsedCount() * 3);
                continue;
            }
            // 40,000 keys in the first half bring many repeats; the wider range later brings new
            // texts and growth.
            const unsigned key = rng() % (step < 100000 ? 40000 : 120000);
            std::string text = "text " + std::to_string(key);
            if (key % 7 == 0) text += " caf\xC3\xA9";
            if (key % 11 == 0) text += " _x0041_";
            std::uint32_t index;
            if (op < 40 && TXc12DataSST::IsPlainAscii(text))
                index = sst.AddAsciiString(text, TXc12DataSST::AsciiHash(text));
            else if (op == 16) index = sst.AddRichString(text, "<si><t>" + text + "</t></si>");
            else index = sst.AddString(text);
            const auto it = live.find(text);
            // Operation 16 is neither checked nor recorded, so live holds only indexes that other
            // adds returned.
            if (op != 16 && it != live.end()) {
                EXPECT_EQ(index, it->second) << text;
                ++out.found;
            } else if (op != 16) {
                live[text] = index;
            }
            refs.emplace_back(text, index);
            out.answers.push_back(index);
        }
        // Freed slots are listed too, so both runs must have reused the same ones.
        for (std::uint32_t i = 0; i < sst.Count(); ++i)
            out.finalTexts.push_back(std::to_string(sst.RefCount(i)) + ":" + sst.Text(i));
        out.textBytes = sst.TextBytes();
        return out;
    };
    // Batched from 4096 slots on, against a threshold the index never reaches.
    const Run batched = run(4096), direct = run(SIZE_MAX);
    EXPECT_EQ(batched.answers.front(), 0u) << "the first of the texts read twice";
    EXPECT_GT(batched.found, 50000u);
    EXPECT_EQ(batched.found, direct.found);
    EXPECT_EQ(batched.answers, direct.answers);
    EXPECT_EQ(batched.finalTexts, direct.finalTexts);
    EXPECT_EQ(batched.textBytes, direct.textBytes);
}
