#include "workbook/xls/UXLSWriteII.h"

#include <algorithm>
#include <cstdio>

#include "base/UErrors.h"
#include "base/UPlatform.h"
#include "workbook/common/UByteOrder.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UBIFFRecordWriter.h"
#include "workbook/xls/UXLSWriteSST.h"
#include "workbook/xls/UXLSWriteSheet.h"
#include "workbook/xls/UXLSWriteStyles.h"

namespace mt {

namespace {

// WRITEACCESS is padded with spaces to this size.
constexpr std::size_t kWriteAccessSize = 112;
// WINDOW1 fields: active sheet and first visible tab, 16 bits each.
constexpr std::size_t kWindow1ActiveAt = 10;
constexpr std::size_t kWindow1FirstTabAt = 12;
constexpr std::size_t kMinWorkbookStream = 4096;

std::uint8_t Visibility(const TXLSWorksheet& sheet) {
    if (sheet.state == "veryHidden") return 2;
    return sheet.state == "hidden" || sheet.hidden ? 1 : 0;
}

// The sheets whose autofilter is written, each with its hidden _FilterDatabase name. Only when
// the workbook carries no names or external references of a file it was read from, whose
// reference table these would have to join; BIFF8 only.
std::vector<int> FilterSheets(const TXLSReadWriteII5& book, const TBIFF5& biff) {
    std::vector<int> sheets;
    if (biff.version != TBIFFVersion::bv80) return sheets;
    for (const TBIFFRecord& r : biff.globals)
        if (r.id == bidSUPBOOK || r.id == bidEXTERNSHEET || r.id == bidNAME || r.id == bidEXTERNNAME) return sheets;
    for (int s = 0; s < book.SheetCount(); ++s) {
        const TXLSDimension& f = book.Sheet(s).autoFilter;
        if (!f.Empty() && f.lastRow < kXlsMaxRows && f.lastCol < kXlsMaxCols) sheets.push_back(s);
    }
    return sheets;
}

// The workbook's own sheets as the one supporting book, an EXTERNSHEET entry for each filtered
// sheet, and its _FilterDatabase name: built-in name 0x0D, hidden, local to the sheet, the range
// as an absolute 3-D area.
void WriteFilterNames(TBIFFRecordWriter& w, const TXLSReadWriteII5& book, const std::vector<int>& sheets) {
    constexpr std::uint8_t kFilterDatabase = 0x0D, kPtgArea3d = 0x3B;
    constexpr std::uint16_t kHiddenBuiltIn = 0x0021;
    w.Begin(bidSUPBOOK);
    w.U16(static_cast<std::uint16_t>(book.SheetCount()));
    w.U16(0x0401);  // the workbook itself
    w.End();
    w.Begin(bidEXTERNSHEET);
    w.U16(static_cast<std::uint16_t>(sheets.size()));
    for (int s : sheets) {
        w.U16(0);
        w.U16(static_cast<std::uint16_t>(s));
        w.U16(static_cast<std::uint16_t>(s));
    }
    w.End();
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const TXLSDimension& f = book.Sheet(sheets[k]).autoFilter;
        w.Begin(bidNAME);
        w.U16(kHiddenBuiltIn);
        w.U8(0);    // no shortcut key
        w.U8(1);    // name length: the built-in name's code
        w.U16(11);  // formula size
        w.U16(0);
        w.U16(static_cast<std::uint16_t>(sheets[k] + 1));
        w.Fill(4, 0);  // no menu, description, help or status texts
        w.U8(0);       // 8-bit characters
        w.U8(kFilterDatabase);
        w.U8(kPtgArea3d);
        w.U16(static_cast<std::uint16_t>(k));
        w.U16(static_cast<std::uint16_t>(f.firstRow));
        w.U16(static_cast<std::uint16_t>(f.lastRow));
        w.U16(static_cast<std::uint16_t>(f.firstCol));
        w.U16(static_cast<std::uint16_t>(f.lastCol));
        w.End();
    }
}

}  // namespace

TXLSWriteII::TXLSWriteII(TXLSReadWriteII5& book) : book_(book) {}

std::string TXLSWriteII::WorkbookStream() {
    const TBIFF5& biff = *book_.BIFF();
    if (biff.version == TBIFFVersion::bv21 || biff.version == TBIFFVersion::bv30)
        throw Exception("Can not write Excel 2.1/3.0 files");
    // Excel 5 and BIFF4 files keep their own record forms; only BIFF8 has shared strings, TABID and
    // a WRITEACCESS of UTF-16 text.
    const bool biff8 = biff.version == TBIFFVersion::bv80;
    std::string out;
    // Room for the whole stream at once: a cell record is a few times its packed entry, a shared
    // string about its text. Growing by doubling would copy the stream over and over.
    std::uint64_t estimate = 65536 + book_.SST().TextBytes() + 8ull * book_.SST().Count();
    for (int s = 0; s < book_.SheetCount(); ++s) estimate += 3 * book_.Sheet(s).Cells().EntryBytes();
    out.reserve(static_cast<std::size_t>(estimate));
    TBIFFRecordWriter w(out);
    const int sheetCount = book_.SheetCount();
    int activeSheet = 0;
    std::vector<std::size_t> sheetPositionAt;  // where each BOUNDSHEET's stream position goes
    const std::vector<int> filterSheets = FilterSheets(book_, biff);

    for (std::size_t i = 0; i < biff.globals.size(); ++i) {
        const TBIFFRecord& r = biff.globals[i];
        try {
            switch (r.id) {
                case bidPhStyles: TXLSWriteStyles::Write(w, biff.styles); break;
                case bidPhSheets:
                    for (int s = 0; s < sheetCount; ++s) {
                        const TXLSWorksheet& sheet = book_.Sheet(s);
                        w.Begin(bidBOUNDSHEET);
                        sheetPositionAt.push_back(w.Position());
                        w.U32(0);
                        w.U8(Visibility(sheet));
                        w.U8(sheet.biffSheetType);
                        if (biff8) {
                            w.ShortString(sheet.Name());
                        } else {
                            const std::string name = Utf8ToCp1252(sheet.Name());
                            w.U8(static_cast<std::uint8_t>(name.size()));
                            w.Bytes(name);
                        }
                        w.End();
                    }
                    break;
                case bidPhNames:
                    // The model holds no names but the autofilters'; a read file's are kept records.
                    if (!filterSheets.empty()) WriteFilterNames(w, book_, filterSheets);
                    break;
                case bidPhDrawingGroup: break;  // the model holds none; a read file's are kept records
                case bidPhSST:
                    if (biff8) TXLSWriteSST::Write(w, book_.SST());
                    break;
                case bidRECALCID: break;
                case bidWRITEACCESS:
                    if (!biff8) {
                        if (!r.data.empty()) w.Record(r);
                        break;
                    }
                    // The user name, empty, padded with spaces.
                    w.Begin(bidWRITEACCESS);
                    w.U16(0);
                    w.U8(1);
                    w.Fill(kWriteAccessSize - 3, ' ');
                    w.End();
                    break;
                case bidTABID:
                    if (!biff8) break;
                    // One entry a sheet: past 4,112 sheets the list goes on in CONTINUE records.
                    w.Begin(bidTABID);
                    for (int s = 0; s < sheetCount; ++s) {
                        if (w.DataSize() + 2 > kBIFF8MaxRecordData) {
                            w.End();
                            w.Begin(bidCONTINUE);
                        }
                        w.U16(static_cast<std::uint16_t>(s + 1));
                    }
                    w.End();
                    break;
                case bidWINDOW1: {
                    // The active sheet and first visible tab must name sheets that still exist.
                    std::string data = r.data;
                    const int last = std::max(0, sheetCount - 1);
                    // A short record (a damaged file) is written as it came, the first sheet active.
                    const auto clamp = [&](std::size_t at) {
                        if (at + 2 > data.size()) return 0;
                        const int sheet = std::min<int>(GetU16(data, at), last);
                        PutU16(data.data() + at, static_cast<std::uint16_t>(sheet));
                        return sheet;
                    };
                    activeSheet = clamp(kWindow1ActiveAt);
                    clamp(kWindow1FirstTabAt);
                    w.Record(bidWINDOW1, data);
                    break;
                }
                default:
                    if (!IsPlaceholder(r.id)) w.Record(r);
                    break;
            }
        } catch (const std::exception& e) {
            char prefix[48];
            std::snprintf(prefix, sizeof prefix, "Error on writing record # %d\r", static_cast<int>(i));
            throw Exception(prefix + std::string(e.what()));
        }
    }

    for (int s = 0; s < sheetCount; ++s) {
        if (static_cast<std::size_t>(s) < sheetPositionAt.size())
            w.PatchU32(sheetPositionAt[s], static_cast<std::uint32_t>(w.Position()));
        TXLSWriteSheet sheet(w, book_.Sheet(s), s == activeSheet, biff.version);
        sheet.SetWriteAutoFilter(std::find(filterSheets.begin(), filterSheets.end(), s) != filterSheets.end());
        sheet.Write();
    }
    return out;
}

void TXLSWriteII::Write(const std::string& fileName) {
    const TBIFF5& biff = *book_.BIFF();
    std::string stream = WorkbookStream();
    if (!biff.compound) {
        WriteFileAtomic(fileName, stream, false);
        return;
    }
    // A workbook stream is never kept in the mini stream, where some readers do not look for it.
    if (stream.size() < kMinWorkbookStream) stream.resize(kMinWorkbookStream, '\0');
    // The carried streams and storages first, so the workbook stream takes the last sectors.
    TCompoundFile file = biff.carried;
    file.SetStream(biff.version == TBIFFVersion::bv50 ? "Book" : "Workbook", std::move(stream));
    file.SaveToFile(fileName);
}

}  // namespace mt
