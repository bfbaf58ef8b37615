#pragma once
// Reads an XLS workbook into the model: a compound file (stream "Workbook", BIFF8; or "Book",
// Excel 5) or a plain BIFF2-4 record file. Cells, shared strings, number formats and the sheet list
// are taken into the model; every other record is kept in the XLS layer's lists, in file order, and
// the compound file's other streams and storages are carried, so that a save writes them back.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xls/UBIFF5.h"

namespace mt {

class TXLSReadWriteII5;
class TXLSWorksheet;
class TBIFFRecordReader;
class TBIFFCursor;
struct TBIFFRecordView;

class TXLSReadII {
public:
    // The model must be cleared, in Excel 97 mode, with a fresh XLS layer and no sheets (each
    // read below makes it so when it is not).
    explicit TXLSReadII(TXLSReadWriteII5& book);
    ~TXLSReadII();

    // A compound file by its signature, otherwise a plain record file.
    void ReadFile(const std::string& fileName);
    // A compound file in memory.
    void ReadCompound(std::string_view bytes);
    // A workbook stream alone, of the version given.
    void ReadStream(std::string_view stream, TBIFFVersion version);

private:
    enum class TState { tsStart, tsGlobals, tsBetween, tsSheet, tsDone };
    struct TSheetRef {
        std::string name;
        std::uint8_t visibility = 0;
    };

    void Prepare();
    void ReadContainer(TCompoundFile file);
    void ReadRecords(std::string_view stream, TBIFFVersion version);
    void Record(const TBIFFRecordView& r);

    // UXLSReadIIGlobals.cpp
    void StartGlobals(const TBIFFRecordView& bof);
    void GlobalsRecord(const TBIFFRecordView& r);
    void EndGlobals();
    void BoundSheet(std::string_view data);
    void Format(std::string_view data);
    void SharedStrings(const TBIFFRecordView& r);
    // The start of an entry's BIFF form (see TBIFF5): run count and phonetic size.
    static std::string RichForm(std::uint16_t runs, std::uint32_t phonetic);

    // UXLSReadIISheet.cpp
    void SubstreamBOF(const TBIFFRecordView& bof);
    void SheetRecord(const TBIFFRecordView& r);
    void RawRecord(const TBIFFRecordView& r);
    // cut: the stream ended inside the substream.
    void EndSheet(bool cut);
    // The cells placeholder, once per sheet, where its first row or cell is.
    void PlaceCells();
    // Raises for a cell outside the BIFF8 sheet, then places the cells.
    void CheckCell(int col, int row);
    bool CellRecord(const TBIFFRecordView& r);
    void Row(std::string_view data);
    void Formula(const TBIFFRecordView& r, int col, int row, std::uint16_t format, std::size_t resultAt);
    std::string FormulaString(TBIFFCursor& c) const;
    void SetText(int col, int row, std::uint16_t format, std::string utf8, std::string rich = {});
    std::string ByteString(std::string_view bytes) const;
    // The model's code (1 to 7) of a BIFF error value.
    static std::uint8_t ErrorCode(std::uint8_t value);

    // UXLSReadIIOld.cpp
    bool OldCellRecord(const TBIFFRecordView& r);

    TXLSReadWriteII5& book_;
    TBIFFVersion version_ = TBIFFVersion::bv80;
    TBIFFRecordReader* in_ = nullptr;
    TState state_ = TState::tsStart;
    std::unique_ptr<TBIFFListBuilder> globals_;
    std::vector<TSheetRef> sheetRefs_;
    // Substreams read, and how many the globals announced (one when there are no globals).
    std::size_t sheetsRead_ = 0, sheetsExpected_ = 1;
    TXLSWorksheet* sheet_ = nullptr;
    std::vector<TBIFFRecord>* list_ = nullptr;  // the list records go to: the sheet's
    bool cellsPlaced_ = false;
    // Nested BOF..EOF pairs of a substream kept whole (a chart sheet, an embedded chart).
    int rawDepth_ = 0;
    bool chartSheet_ = false;
    std::uint32_t readStrings_ = 0;
    int codePage_ = 1252;
    std::uint16_t ixfe_ = 0;  // BIFF2: the XF of the next cell whose attributes point to it
};

}  // namespace mt
