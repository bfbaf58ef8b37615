#pragma once
// The XLS layer of the workbook model: what an Excel 97 (or older) workbook holds beyond the cells,
// shared strings and sheet list that the model interprets. It exists exactly while the model is in
// Excel 97 mode.
//
// The globals list is ordered as the file will be: records the model does not interpret (kept as
// read, or fixed defaults) and placeholders where the writer inserts records generated from the
// model. The style records (FONT, FORMAT, XF, STYLE, PALETTE) are kept as read and written at the
// styles placeholder. A sheet's own list lives with the sheet (TXLSWorksheet::biffRecords): empty
// for a sheet the program made (the writer then uses the default sheet list), else the records of
// the read sheet with a cells placeholder where its rows and cells were and its DIMENSIONS entry,
// which the writer regenerates.
//
// A shared string read from an XLS file with formatting runs or phonetic data is a rich entry of
// the model's table (TXc12DataSST::AddRichString) whose kept form is its BIFF form: a 16-bit run
// count, a 32-bit phonetic data size, the runs (4 bytes each: 16-bit character position, 16-bit
// font index), then the phonetic data as read. A cell's RSTRING runs are kept the same way, with no
// phonetic data (Excel 5's 1-byte positions and fonts widened to 16 bits).
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/xls/UBIFFRecord.h"
#include "workbook/xls/UCompoundFile.h"

namespace mt {

// The file's BIFF version, numbered as the workbook stream's version field counts: 6 for BIFF8
// (stream "Workbook"), 5 for Excel 5 (stream "Book"), 2 to 4 for plain record files.
enum class TBIFFVersion { bv21 = 2, bv30 = 3, bv40 = 4, bv50 = 5, bv80 = 6 };

class TBIFF5 {
public:
    TBIFFVersion version = TBIFFVersion::bv80;
    std::vector<TBIFFRecord> globals;
    // FONT, FORMAT, XF, STYLE and PALETTE records, in file order.
    std::vector<TBIFFRecord> styles;
    // The storages and streams of the compound file besides the workbook stream, written first.
    TCompoundFile carried;
    // Whether the file was a compound file (false: a plain BIFF record file).
    bool compound = true;
    // The XF of each model cell format: model format k > 0 is XF k - 1; 0 is the default cell XF.
    std::uint16_t defaultCellXF = 15;

    // The default globals list: every id in order, placeholders included, with the default data of
    // those that have one (empty data otherwise).
    static const std::vector<TBIFFRecord>& DefaultGlobals();
    // What a read of a file of the version places its globals against: the BIFF8 defaults, or for
    // older files only BOF, the placeholders and EOF, so that none of the BIFF8 records join them.
    static const std::vector<TBIFFRecord>& ReadGlobals(TBIFFVersion version);
    // The ids of the default sheet list, in order, placeholders included.
    static const std::vector<std::uint16_t>& DefaultSheetIds();
};

// Builds an ordered list against a default list: a record whose id the defaults have takes that
// default's place, after every earlier default still waiting; a placeholder is called in the same
// way; any other record is appended where it comes. A record whose default was already moved in
// unreplaced (a file with its records in another order) replaces it there, so no record is listed
// twice. Finish moves the defaults still waiting.
class TBIFFListBuilder {
public:
    explicit TBIFFListBuilder(const std::vector<TBIFFRecord>& defaults);
    // False when the defaults do not have the id (the record is then not added).
    bool Known(TBIFFRecord record);
    bool HasDefault(std::uint16_t id) const;
    void CallIn(std::uint16_t id);
    void Unknown(TBIFFRecord record);
    std::vector<TBIFFRecord> Finish();

private:
    std::vector<TBIFFRecord> defaults_;
    std::size_t next_ = 0;  // first default still waiting
    std::vector<TBIFFRecord> out_;
    std::vector<std::size_t> movedDefaults_;  // where defaults moved in unreplaced are in out_
};

}  // namespace mt
