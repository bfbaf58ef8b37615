// The workbook globals: the list built against the default globals, the style records, the sheet
// list, number formats and the shared strings.
#include <algorithm>

#include "base/UErrors.h"
#include "workbook/model/UXLSReadWriteII5.h"
#include "workbook/xls/UXLSReadII.h"
#include "workbook/xls/UXLSStream.h"

namespace mt {

namespace {

// The build number every globals BOF gets, as the program writes it.
constexpr std::uint16_t kBOFBuild = 6319;
constexpr std::size_t kMaxGlobalsBOF = 256;

}  // namespace

std::string TXLSReadII::RichForm(std::uint16_t runs, std::uint32_t phonetic) {
    std::string raw;
    AppendU16(raw, runs);
    AppendU32(raw, phonetic);
    return raw;
}

void TXLSReadII::StartGlobals(const TBIFFRecordView& bof) {
    if (bof.data.size() > kMaxGlobalsBOF) throw Exception("Invalid BOF size");
    std::string data(bof.data);
    if (data.size() < 6) data.resize(6);
    data[4] = static_cast<char>(kBOFBuild & 0xFF);
    data[5] = static_cast<char>(kBOFBuild >> 8);
    globals_ = std::make_unique<TBIFFListBuilder>(TBIFF5::ReadGlobals(version_));
    globals_->Known({bidBOF, std::move(data)});
    state_ = TState::tsGlobals;
}

void TXLSReadII::EndGlobals() {
    book_.BIFF()->globals = globals_->Finish();
    globals_.reset();
    sheetsExpected_ = sheetRefs_.size();
    state_ = sheetsExpected_ > 0 ? TState::tsBetween : TState::tsDone;
}

void TXLSReadII::GlobalsRecord(const TBIFFRecordView& r) {
    TBIFF5& biff = *book_.BIFF();
    switch (r.id) {
        case bidEOF: return EndGlobals();
        case bidFORMAT: Format(r.data); [[fallthrough]];
        case bidFONT:
        case bidXF:
        case bidSTYLE:
        case bidPALETTE: biff.styles.push_back({r.id, std::string(r.data)}); return globals_->CallIn(bidPhStyles);
        case bidBOOKBOOL:
            if (!globals_->Known({r.id, std::string(r.data)})) globals_->Unknown({r.id, std::string(r.data)});
            return globals_->CallIn(bidPhStyles);
        case bidBOUNDSHEET: BoundSheet(r.data); return globals_->CallIn(bidPhSheets);
        case bidTABID:
            // Made anew on write, with the CONTINUE records that carry a long list: a second one is
            // dropped.
            while (in_->PeekId() == bidCONTINUE) in_->Next();
            globals_->Known({r.id, std::string(r.data)});
            return;
        case bidSST:
            if (version_ != TBIFFVersion::bv80) break;
            SharedStrings(r);
            return globals_->CallIn(bidPhSST);
        case bidEXTSST:
            if (version_ == TBIFFVersion::bv80) return;
            break;
        case bidCODEPAGE:
            if (r.data.size() >= 2) codePage_ = GetU16(r.data, 0);
            break;
        default: break;
    }
    if (!globals_->HasDefault(r.id) || !globals_->Known({r.id, std::string(r.data)}))
        globals_->Unknown({r.id, std::string(r.data)});
}

void TXLSReadII::BoundSheet(std::string_view data) {
    Need(data, 7);
    TSheetRef ref;
    ref.visibility = static_cast<std::uint8_t>(data[4]) & 0x03;
    const std::uint8_t cch = static_cast<std::uint8_t>(data[6]);
    if (version_ == TBIFFVersion::bv80) {
        TBIFFCursor c(data.substr(7));
        const bool highByte = (c.U8() & 1) != 0;
        ref.name = c.Chars(cch, highByte);
    } else {
        Need(data, 7u + cch);
        ref.name = ByteString(data.substr(7, cch));
    }
    sheetRefs_.push_back(std::move(ref));
}

void TXLSReadII::Format(std::string_view data) {
    Need(data, 3);
    const int id = GetU16(data, 0);
    std::string code;
    if (version_ == TBIFFVersion::bv80) {
        TBIFFCursor c(data.substr(2));
        const std::uint16_t cch = c.U16();
        const bool highByte = (c.U8() & 1) != 0;
        code = c.Chars(cch, highByte);
    } else {
        const std::uint8_t cch = static_cast<std::uint8_t>(data[2]);
        Need(data, 3u + cch);
        code = ByteString(data.substr(3, cch));
    }
    auto& fmts = book_.Styles().numFmts;
    const auto it = std::find_if(fmts.begin(), fmts.end(), [id](const TXc12NumFmt& f) { return f.id == id; });
    if (it != fmts.end()) it->formatCode = std::move(code);
    else fmts.push_back({id, std::move(code)});
}

// The SST and the CONTINUE records after it, read as one: entries in file order, so that their
// indexes are the file's.
void TXLSReadII::SharedStrings(const TBIFFRecordView& r) {
    TBIFFCursor c(r.data);
    while (in_->PeekId() == bidCONTINUE) c.Add(in_->Next().data);
    c.Skip(4);  // the count of references
    const std::uint32_t unique = c.U32();
    TXc12DataSST& sst = book_.SST();
    // The texts are stored in the forms the records hold them in, so the record data bounds them.
    sst.Reserve(c.Left());
    std::string buffer;
    // Each entry takes at least three bytes, so an absurd count runs out of data, not memory.
    for (std::uint32_t i = 0; i < unique; ++i) {
        const std::uint16_t cch = c.U16();
        const std::uint8_t flags = c.U8();
        const std::uint16_t runs = (flags & 0x08) ? c.U16() : 0;
        const std::uint32_t phonetic = (flags & 0x04) ? c.U32() : 0;
        const std::string_view text = c.Chars(cch, (flags & 0x01) != 0, buffer);
        if (runs == 0 && phonetic == 0) {
            sst.AppendString(text);
        } else {
            std::string raw = RichForm(runs, phonetic);
            c.Bytes(4u * runs, raw);
            c.Bytes(phonetic, raw);
            sst.AddRichString(text, std::move(raw));
        }
        ++readStrings_;
    }
}

}  // namespace mt
