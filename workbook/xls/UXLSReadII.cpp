// The container and the record loop; the globals are read in UXLSReadIIGlobals.cpp, the sheets in
// UXLSReadIISheet.cpp, the cell records of BIFF2 to 4 in UXLSReadIIOld.cpp.
#include "workbook/xls/UXLSReadII.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UByteOrder.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UXLSStream.h"

namespace mt {

namespace {

constexpr const char* kNotAWorkbook = "The file is not an Excel workbook";

}  // namespace

TXLSReadII::TXLSReadII(TXLSReadWriteII5& book) : book_(book) {}

TXLSReadII::~TXLSReadII() = default;

void TXLSReadII::Prepare() {
    book_.SetVersion(TExcelVersion::xvExcel97);
    book_.DeleteSheets(0, book_.SheetCount());
    *book_.BIFF() = TBIFF5();
    book_.SST().Clear();
    book_.Styles().Clear();
}

void TXLSReadII::ReadFile(const std::string& fileName) {
    Prepare();
    std::ifstream f(fileName, std::ios::binary);
    if (!f) throw EInOutError(errno, fileName, "read");
    char head[8] = {};
    f.read(head, sizeof head);
    if (TCompoundFile::HasSignature(std::string_view(head, static_cast<std::size_t>(f.gcount())))) {
        f.close();
        return ReadContainer(TCompoundFile::FromFile(fileName));
    }
    f.clear();
    f.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw EInOutError(errno, fileName, "read");
    // A plain record file: the first record's BOF id tells the version.
    TBIFFVersion version;
    switch (bytes.size() < 4 ? 0 : GetU16(bytes, 0)) {
        case 0x0009: version = TBIFFVersion::bv21; break;
        case 0x0209: version = TBIFFVersion::bv30; break;
        case 0x0409: version = TBIFFVersion::bv40; break;
        default: throw Exception(kNotAWorkbook);
    }
    book_.BIFF()->compound = false;
    ReadRecords(bytes, version);
}

void TXLSReadII::ReadCompound(std::string_view bytes) {
    Prepare();
    ReadContainer(TCompoundFile::FromBytes(bytes));
}

void TXLSReadII::ReadStream(std::string_view stream, TBIFFVersion version) {
    Prepare();
    ReadRecords(stream, version);
}

void TXLSReadII::ReadContainer(TCompoundFile file) {
    std::string stream;
    TBIFFVersion version = TBIFFVersion::bv80;
    bool found = false;
    // The workbook stream is moved out, not copied: it may be most of the file.
    for (const auto& [name, v] : {std::pair{"Workbook", TBIFFVersion::bv80}, std::pair{"Book", TBIFFVersion::bv50}}) {
        for (TCFBEntry& e : file.Root().children)
            if (!found && !e.isStorage && SameText(e.name, name)) {
                stream = std::move(e.data);
                version = v;
                found = true;
            }
    }
    if (!found) throw Exception(kNotAWorkbook);
    // Both go: the writer writes the one stream of the version it writes.
    file.Remove("Workbook");
    file.Remove("Book");
    TBIFF5& biff = *book_.BIFF();
    biff.carried = std::move(file);
    biff.compound = true;
    ReadRecords(stream, version);
}

namespace {
// Autofilter names as the program writes them (a supporting book of the workbook's own sheets,
// one EXTERNSHEET, hidden built-in _FilterDatabase names and nothing else) become the sheets'
// autofilter ranges, so that the next write names them at the sheets' new places. Any other
// names stay records, kept as read.
void AdoptFilterNames(TXLSReadWriteII5& book) {
    TBIFF5& biff = *book.BIFF();
    if (biff.version != TBIFFVersion::bv80) return;
    const TBIFFRecord *supbook = nullptr, *externSheet = nullptr;
    std::vector<const TBIFFRecord*> names;
    for (const TBIFFRecord& r : biff.globals) {
        if (r.id == bidEXTERNNAME || ((r.id == bidSUPBOOK && supbook) || (r.id == bidEXTERNSHEET && externSheet)))
            return;
        if (r.id == bidSUPBOOK) supbook = &r;
        if (r.id == bidEXTERNSHEET) externSheet = &r;
        if (r.id == bidNAME) names.push_back(&r);
    }
    if (!supbook || !externSheet || names.empty()) return;
    const std::string& x = externSheet->data;
    if (supbook->data.size() != 4 || GetU16(supbook->data, 2) != 0x0401 || x.size() < 2 ||
        x.size() != 2 + 6u * GetU16(x, 0))
        return;
    std::vector<std::pair<int, TXLSDimension>> filters;
    for (const TBIFFRecord* n : names) {
        const std::string& d = n->data;
        if (d.size() != 27 || GetU16(d, 0) != 0x0021 || d[3] != 1 || GetU16(d, 4) != 11 || d[14] != 0 ||
            d[15] != 0x0D || d[16] != 0x3B)
            return;
        const std::size_t xti = GetU16(d, 17);
        if (xti >= GetU16(x, 0)) return;
        const int sheet = GetU16(x, 4 + 6 * xti);
        if (GetU16(x, 2 + 6 * xti) != 0 || GetU16(x, 6 + 6 * xti) != sheet || sheet >= book.SheetCount() ||
            GetU16(d, 8) != sheet + 1)
            return;
        filters.push_back({sheet, {GetU16(d, 19), GetU16(d, 21), GetU16(d, 23), GetU16(d, 25)}});
    }
    for (const auto& [sheet, area] : filters) book.Sheet(sheet).autoFilter = area;
    std::erase_if(biff.globals,
                  [](const TBIFFRecord& r) { return r.id == bidSUPBOOK || r.id == bidEXTERNSHEET || r.id == bidNAME; });
}
}  // namespace

void TXLSReadII::ReadRecords(std::string_view stream, TBIFFVersion version) {
    version_ = version;
    book_.BIFF()->version = version;
    state_ = TState::tsStart;
    globals_.reset();
    sheetRefs_.clear();
    sheetsRead_ = 0;
    sheetsExpected_ = 1;
    sheet_ = nullptr;
    list_ = nullptr;
    rawDepth_ = 0;
    readStrings_ = 0;
    codePage_ = 1252;
    ixfe_ = 0;
    TBIFFRecordReader in(stream, version == TBIFFVersion::bv80 ? kBIFF8MaxRecordData : kBIFFOldMaxRecordData);
    in_ = &in;
    // The table's own reference to each entry read goes once the cells hold theirs, whether
    // the read ends well or not.
    const auto releaseRead = [this] {
        in_ = nullptr;
        book_.SST().ReleaseReadReferences(readStrings_);
        readStrings_ = 0;
    };
    try {
        while (state_ != TState::tsDone && !in.AtEnd()) {
            const std::size_t index = in.Count();
            const TBIFFRecordView r = in.Next();
            try {
                Record(r);
            } catch (const std::exception& e) {
                char head[64];
                std::snprintf(head, sizeof head, "Error on reading record # %d, %.4X Offs: %.8X\r",
                              static_cast<int>(index), static_cast<unsigned>(r.id), static_cast<unsigned>(r.offset));
                throw Exception(head + std::string(e.what()));
            }
        }
        // The stream ended before the last substream did. A cut sheet keeps what it has; globals
        // without their end have lost their formats or sheets, and a save would write back a
        // workbook that no program opens: a damaged file.
        switch (state_) {
            case TState::tsStart:
            case TState::tsGlobals: throw Exception(kNotAWorkbook);
            case TState::tsSheet: EndSheet(true); break;
            default: break;
        }
    } catch (...) {
        releaseRead();
        throw;
    }
    releaseRead();
    AdoptFilterNames(book_);
}

void TXLSReadII::Record(const TBIFFRecordView& r) {
    switch (state_) {
        case TState::tsStart:
            if (!IsBOFId(r.id)) throw Exception(kNotAWorkbook);
            if (SubstreamType(r) == btGlobals) return StartGlobals(r);
            // A stream of one sheet without globals (a BIFF2-4 worksheet file): none are written back.
            book_.BIFF()->globals.clear();
            state_ = TState::tsBetween;
            return SubstreamBOF(r);
        case TState::tsGlobals:
            // A sheet's BOF ends globals that have no EOF.
            if (IsBOFId(r.id)) {
                EndGlobals();
                if (state_ == TState::tsBetween) SubstreamBOF(r);
                return;
            }
            return GlobalsRecord(r);
        case TState::tsBetween:
            // Anything between substreams belongs to none and is passed over.
            if (IsBOFId(r.id)) SubstreamBOF(r);
            return;
        case TState::tsSheet: return SheetRecord(r);
        case TState::tsDone: return;
    }
}

}  // namespace mt
