/*
 * Holds the default record lists of an Excel 97 workbook and its sheets, and merges a file's
 * records into such a list. The builder walks its copy of the defaults once, with next_ only
 * moving forward, and appends to out_ both the defaults it passes and the records it is given.
 * Finish comes last, as it adds the remaining defaults and gives the list away.
 */
#include "workbook/xls/UBIFF5.h"

#include <algorithm>

#include "workbook/common/UByteOrder.h"

namespace mt {

const std::vector<TBIFFRecord>& TBIFF5::DefaultGlobals() {
    // BOF: BIFF8 globals, build 6319, year 1996, history flags 0xC1, lowest version 6.
    static const std::vector<TBIFFRecord> defaults = {
        {bidBOF, U16Fields({0x0600, btGlobals, 6319, 1996, 0x00C1, 0, 6, 0})},
        {bidWRITEACCESS, {}},
        {bidCODEPAGE, U16Fields({1200})},
        {bidDSF, U16Fields({0})},
        {bidTABID, {}},
        {bidFNGROUPCOUNT, U16Fields({14})},
        {bidWINDOWPROTECT, U16Fields({0})},
        {bidPROTECT, U16Fields({0})},
        {bidPASSWORD, U16Fields({0})},
        {bidPROT4REV, U16Fields({0})},
        {bidWINDOW1, U16Fields({100, 100, 10000, 7000, 0x0038, 0, 0, 1, 600})},
        {bidBACKUP, U16Fields({0})},
        {bidHIDEOBJ, U16Fields({0})},
        {bidDATEMODE, U16Fields({0})},
        {bidPRECISION, U16Fields({1})},
        {bidREFRESHALL, U16Fields({0})},
        {bidBOOKBOOL, U16Fields({0})},
        {bidPhStyles, {}},
        {bidPhSheets, {}},
        {bidCOUNTRY, U16Fields({1, 46})},
        {bidRECALCID, {}},
        {bidPhNames, {}},
        {bidPhDrawingGroup, {}},
        {bidPhSST, {}},
        {bidEOF, {}},
    };
    return defaults;
}

const std::vector<TBIFFRecord>& TBIFF5::ReadGlobals(TBIFFVersion version) {
    static const std::vector<TBIFFRecord> older = [] {
        std::vector<TBIFFRecord> out;
        // Copying from the BIFF8 list keeps the relative order, leaving BOF, the five placeholders
        // and EOF.
        for (const TBIFFRecord& r : DefaultGlobals())
            if (IsPlaceholder(r.id) || r.id == bidBOF || r.id == bidEOF) out.push_back(r);
        return out;
    }();
    return version == TBIFFVersion::bv80 ? DefaultGlobals() : older;
}

const std::vector<std::uint16_t>& TBIFF5::DefaultSheetIds() {
    static const std::vector<std::uint16_t> ids = {
        bidBOF,        bidCALCMODE,     bidCALCCOUNT,
        bidREFMODE,    bidITERATION,    bidDELTA,
        bidSAVERECALC, bidPRINTHEADERS, bidPRINTGRIDLINES,
        bidGRIDSET,    bidGUTS,         bidDEFAULTROWHEIGHT,
        bidWSBOOL,     bidPhPageBreaks, bidPhHeaderFooter,
        bidPhMargins,  bidHCENTER,      bidVCENTER,
        bidSETUP,      bidPROTECT,      bidDEFCOLWIDTH,
        bidDIMENSIONS, bidPhColInfo,    bidPhCells,
        bidWINDOW2,    bidPhExtras,     bidEOF,
    };
    return ids;
}

TBIFFListBuilder::TBIFFListBuilder(const std::vector<TBIFFRecord>& defaults) : defaults_(defaults) {}

// Looks at the whole default list, including entries already passed, so true does not mean that
// Known will accept the record.
bool TBIFFListBuilder::HasDefault(std::uint16_t id) const {
    return std::any_of(defaults_.begin(), defaults_.end(), [id](const TBIFFRecord& r) { return r.id == id; });
}

// Also returns false for a repeated id whose place is already taken; the caller must then pass the
// record to Unknown to keep it. With the global defaults, CODEPAGE right after BOF moves the
// default WRITEACCESS in at index 1 and lands at 2; a later WRITEACCESS replaces index 1, and a
// second one gets false.
bool TBIFFListBuilder::Known(TBIFFRecord record) {
    const auto it = std::find_if(defaults_.begin() + static_cast<std::ptrdiff_t>(next_), defaults_.end(),
                                 [&](const TBIFFRecord& r) { return r.id == record.id; });
    if (it == defaults_.end()) {
        // A default already moved in and not yet replaced takes the record; a second record of an
        // id stays where it comes.
        for (auto m = movedDefaults_.begin(); m != movedDefaults_.end(); ++m)
            if (out_[*m].id == record.id) {
                out_[*m] = std::move(record);
                // Forgetting the position lets only one record replace a default.
                movedDefaults_.erase(m);
                return true;
            }
        return false;
    }
    const auto at = static_cast<std::size_t>(it - defaults_.begin());
    for (; next_ < at; ++next_) {
        // Positions stay valid because out_ only grows at its end. Placeholders are not
        // remembered, as they mark a place for the writer's records.
        if (!IsPlaceholder(defaults_[next_].id)) movedDefaults_.push_back(out_.size());
        out_.push_back(defaults_[next_]);
    }
    out_.push_back(std::move(record));
    ++next_;
    return true;
}

// Does nothing when the id is unknown or already passed, so a repeated call adds no second
// placeholder.
void TBIFFListBuilder::CallIn(std::uint16_t id) {
    const auto it = std::find_if(defaults_.begin() + static_cast<std::ptrdiff_t>(next_), defaults_.end(),
                                 [&](const TBIFFRecord& r) { return r.id == id; });
    if (it == defaults_.end()) return;
    const auto at = static_cast<std::size_t>(it - defaults_.begin());
    for (; next_ <= at; ++next_) {
        // The entry asked for is not remembered, so a later Known cannot replace it; the defaults
        // skipped on the way still can be.
        if (!IsPlaceholder(defaults_[next_].id) && next_ != at) movedDefaults_.push_back(out_.size());
        out_.push_back(defaults_[next_]);
    }
}

void TBIFFListBuilder::Unknown(TBIFFRecord record) { out_.push_back(std::move(record)); }

std::vector<TBIFFRecord> TBIFFListBuilder::Finish() {
    for (; next_ < defaults_.size(); ++next_) out_.push_back(defaults_[next_]);
    // A member is not moved out by a plain return, so the move is spelled out; the builder is
    // spent afterwards.
    return std::move(out_);
}

}  // namespace mt
