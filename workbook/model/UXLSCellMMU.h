#pragma once
// The cell store of one sheet.
//
// Invariants: rows live in blocks of 256; a row that has cells owns one packed byte vector of
// entries for the consecutive columns firstCol, firstCol + 1, …, so a cell's column is its position;
// gaps hold code-0 entries (no cell). An entry is a code byte (bits 0-4 storage code, bit 6 a 16-bit
// format index follows, bit 7 formula), the format index when not 0, then the payload. Writing at or
// beyond a row's next free column appends in place; writing inside a row rebuilds that row's vector.
// Text entries hold shared-string indexes, each counted once in the table.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/UXc12DataSST.h"
#include "workbook/xls/UBIFFRecord.h"

namespace mt {

enum class TXLSCellType {
    xctNone = 0,
    xctBlank,
    xctBoolean,
    xctError,
    xctString,
    xctFloat,
    xctFloatFormula,
    xctStringFormula,
    xctBooleanFormula,
    xctErrorFormula
};

// Storage codes of the packed entries.
enum : std::uint8_t {
    xcNone = 0,
    xcBlank = 1,
    xcInt8 = 2,
    xcInt16 = 3,
    xcInt32 = 4,
    xcCents = 5,
    xcTenThousandths = 6,
    xcFloat32 = 7,
    xcDouble = 8,
    xcString16 = 9,
    xcString32 = 10,
    xcBoolean = 11,
    xcError = 12,
    xcFormulaNumber = 20,
    xcFormulaString = 21,
    xcFormulaBoolean = 22,
    xcFormulaError = 23
};

// "#NULL!" … "#N/A" for the codes 1 to 7.
const char* ErrorCodeText(int code);
int ErrorCodeOf(const std::string& text);

// A formula and its cached result, kept beside the packed entries.
struct TXLSFormula {
    std::string formula;  // without the leading "="
    std::string stringResult;
    std::string sharedRef;  // attributes of shared and array formulas, as read
    std::string type;
    int sharedIndex = -1;
    // Read from an XLS file: the FORMULA record as read, then the records that belong to it
    // (SHRFMLA, ARRAY, TABLEOP, STRING), written back in order with the cell's position and XF.
    std::vector<TBIFFRecord> biff;
};

struct TXLSRowRecord {
    std::uint16_t formatIndex = 0;
    std::uint16_t height = 0;  // twips, 0 when not set
    std::uint8_t outlineLevel = 0;
    bool collapsed = false, hidden = false, customHeight = false, customFormat = false;
};

// A cell as the writers and readers see it.
struct TXLSCellValue {
    TXLSCellType type = TXLSCellType::xctNone;
    std::uint16_t formatIndex = 0;
    double number = 0;           // numbers, numeric formula results
    std::uint32_t sstIndex = 0;  // texts
    bool boolean = false;
    std::uint8_t errorCode = 0;
    std::uint32_t formulaIndex = 0;
};

class TXLSCellMMU {
public:
    explicit TXLSCellMMU(TXc12DataSST& sst);
    ~TXLSCellMMU();
    TXLSCellMMU(const TXLSCellMMU&) = delete;
    TXLSCellMMU& operator=(const TXLSCellMMU&) = delete;

    void SetBlank(int col, int row, std::uint16_t format);
    void SetNumber(int col, int row, double value, std::uint16_t format);
    // The shared string reference is taken over by the cell; the old entry's reference is dropped
    // unless the caller already dropped it (keepOld).
    void SetStringIndex(int col, int row, std::uint32_t sstIndex, std::uint16_t format, bool releaseOld = true);
    void SetBoolean(int col, int row, bool value, std::uint16_t format);
    void SetError(int col, int row, std::uint8_t code, std::uint16_t format);
    void SetFormula(int col, int row, TXLSFormula formula, const TXLSCellValue& result, std::uint16_t format);
    void Delete(int col, int row);

    bool Get(int col, int row, TXLSCellValue& value) const;
    // The format index of an existing cell, or -1.
    int FormatOf(int col, int row) const;
    const TXLSFormula& Formula(std::uint32_t index) const { return formulas_.at(index); }
    TXLSFormula& Formula(std::uint32_t index) { return formulas_.at(index); }

    TXLSRowRecord* RowRecord(int row);
    const TXLSRowRecord* RowRecord(int row) const;
    TXLSRowRecord& EnsureRowRecord(int row);

    // Storage code of a number by the compaction rule, and its payload.
    static std::uint8_t NumberCode(double value, std::int64_t& payload);

    // Visits rows in order and, inside each, cells in column order.
    template <typename RowFn, typename CellFn>
    void ForEach(RowFn onRow, CellFn onCell) const;
    // Rows holding cells or a row record: lowest and highest, -1 when none.
    int LastRow() const;
    std::size_t MemoryBytes() const;
    // Bytes of packed entries: an upper bound of the number of cells.
    std::uint64_t EntryBytes() const { return entryBytes_; }
    void Clear();

    struct Row {
        std::vector<std::uint8_t> data;
        std::int32_t firstCol = 0;
        std::int32_t count = 0;  // entries (columns) in data
        TXLSRowRecord record;
        bool hasRecord = false;
    };

    const Row* RowAt(int row) const;

private:
    static constexpr std::size_t kBlockRows = 256;
    using Block = std::array<Row, kBlockRows>;
    Row& EnsureRow(int row);
    Row* FindRow(int row);
    // Writes an entry for col: appended when at or beyond the end, else the row is rebuilt.
    void Put(int col, int row, const std::uint8_t* entry, std::size_t size, bool releaseOld = true);
    void ReleaseEntry(const std::uint8_t* entry);
    static std::size_t EntrySize(const std::uint8_t* entry);
    static void Decode(const std::uint8_t* entry, TXLSCellValue& value);
    template <typename T>
    static std::size_t Encode(std::uint8_t* out, std::uint8_t code, std::uint16_t format, T payload);

    TXc12DataSST& sst_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<TXLSFormula> formulas_;
    std::uint64_t entryBytes_ = 0;
    std::size_t lastRowBytes_ = 0;  // capacity hint: rows of a sheet tend to look alike
};

template <typename RowFn, typename CellFn>
void TXLSCellMMU::ForEach(RowFn onRow, CellFn onCell) const {
    TXLSCellValue value;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        if (!blocks_[b]) continue;
        const Block& block = *blocks_[b];
        for (std::size_t r = 0; r < kBlockRows; ++r) {
            const Row& row = block[r];
            if (row.count == 0 && !row.hasRecord) continue;
            const int rowIndex = static_cast<int>(b * kBlockRows + r);
            if (!onRow(rowIndex, row)) continue;
            const std::uint8_t* p = row.data.data();
            for (int c = 0; c < row.count; ++c) {
                const std::size_t size = EntrySize(p);
                if ((p[0] & 0x1F) != xcNone) {
                    Decode(p, value);
                    onCell(row.firstCol + c, rowIndex, value);
                }
                p += size;
            }
        }
    }
}

}  // namespace mt
