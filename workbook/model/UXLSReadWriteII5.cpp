/*
 * Owns the sheets of a workbook and the data they share, and picks the XLS or XLSX reader and
 * writer. The presence of biff_ decides the format of a write and the style table that
 * AddCellFormat extends, so it has to change together with version_. The sheet list and the name
 * index describe the same sheets, and code that adds, renames or drops a sheet must update both. A
 * read empties the model first and leaves at least one sheet, even when the reader throws.
 */
#include "workbook/model/UXLSReadWriteII5.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "workbook/common/UXLSLimits.h"
#include "workbook/xls/UXLSReadII.h"
#include "workbook/xls/UXLSTemplate.h"
#include "workbook/xls/UXLSWriteII.h"
#include "workbook/xls/UXLSWriteStyles.h"
#include "workbook/xlsx/UXLSReadXLSX.h"
#include "workbook/xlsx/UXLSWriteXLSX.h"

namespace mt {

TXLSReadWriteII5::TXLSReadWriteII5() { Clear(); }
TXLSReadWriteII5::~TXLSReadWriteII5() = default;

// Sheets go before the string table because their text cells hold indexes into it. The version,
// the XLS layer, the file name, the error counters and the cached paper size are kept, so a caller
// that changes the format sets version_ and biff_ itself.
void TXLSReadWriteII5::Clear() {
    sheets_.clear();
    sheetsByName_.clear();
    sst_.Clear();
    styles_.Clear();
    carriedParts_.clear();
    workbookCarried_.clear();
    keptCoreXml.clear();
    stylesRootAttrs.clear();
    workbookRootAttrs.clear();
    docProps_ = {};
    PushSheet("Sheet1");
}

void TXLSReadWriteII5::SetVersion(TExcelVersion version) {
    if (version == version_) return;
    if (version == TExcelVersion::xvExcel97) {
        // A single sheet without cells or row records counts as empty and is replaced without a
        // warning.
        if (SheetCount() > 1 || (SheetCount() == 1 && !sheets_[0]->IsEmpty())) errors_.Warning(XLSWARN_CHANGE_FILETYPE);
        Clear();
        version_ = version;
        biff_ = std::make_unique<TBIFF5>();
        TXLSTemplate::Apply(*this);
        return;
    }
    if (version != TExcelVersion::xvExcel2007) throw Exception("Unsupported workbook version");
    // Going to Excel 2007 drops only the XLS layer; sheets and cells stay, unlike in the other
    // direction.
    biff_.reset();
    version_ = version;
}

TXLSWorksheet& TXLSReadWriteII5::Sheet(int index) {
    if (index < 0 || index >= SheetCount()) throw Exception("Index out of range");
    return *sheets_[static_cast<std::size_t>(index)];
}

const TXLSWorksheet& TXLSReadWriteII5::Sheet(int index) const {
    if (index < 0 || index >= SheetCount()) throw Exception("Index out of range");
    return *sheets_[static_cast<std::size_t>(index)];
}

TXLSWorksheet& TXLSReadWriteII5::PushSheet(const std::string& name) {
    sheets_.push_back(std::make_unique<TXLSWorksheet>(*this, name));
    TXLSWorksheet& sheet = *sheets_.back();
    // The index holds plain pointers. They stay valid when the list grows or is reordered, because
    // the list owns each sheet through a unique_ptr.
    sheetsByName_.emplace(UpperCase(name), &sheet);
    return sheet;
}

void TXLSReadWriteII5::ForgetSheetName(const TXLSWorksheet& sheet) {
    const auto [first, last] = sheetsByName_.equal_range(UpperCase(sheet.Name()));
    // The key alone is not enough, as several unnamed sheets can share the empty one, so the entry
    // is matched by address.
    for (auto it = first; it != last; ++it)
        if (it->second == &sheet) {
            sheetsByName_.erase(it);
            return;
        }
}

// Passing the sheet being renamed as except lets it take its own name again in another case, such
// as "data" to "Data".
bool TXLSReadWriteII5::SheetNameTaken(const std::string& name, const TXLSWorksheet* except) const {
    const auto [first, last] = sheetsByName_.equal_range(UpperCase(name));
    for (auto it = first; it != last; ++it)
        if (it->second != except) return true;
    return false;
}

void TXLSReadWriteII5::SheetRenamed(const TXLSWorksheet& sheet, const std::string& oldName) {
    // A sheet that is not in the list (none the program makes) has no entry to move.
    const auto [first, last] = sheetsByName_.equal_range(UpperCase(oldName));
    for (auto it = first; it != last; ++it)
        if (it->second == &sheet) {
            // Copied before the erase, which destroys the entry that it points into.
            TXLSWorksheet* const s = it->second;
            sheetsByName_.erase(it);
            sheetsByName_.emplace(UpperCase(sheet.Name()), s);
            return;
        }
}

TXLSWorksheet* TXLSReadWriteII5::SheetByName(const std::string& name) {
    const auto [first, last] = sheetsByName_.equal_range(UpperCase(name));
    if (first == last) return nullptr;
    if (std::next(first) == last) return first->second;
    // Several only for the empty name: the first in sheet order.
    for (auto& s : sheets_)
        for (auto it = first; it != last; ++it)
            if (it->second == s.get()) return s.get();
    return nullptr;
}

int TXLSReadWriteII5::IndexOf(const TXLSWorksheet* sheet) const {
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == sheet) return static_cast<int>(i);
    return -1;
}

std::string TXLSReadWriteII5::NewSheetName() const {
    for (int i = 0; i <= kMaxSheetNameTries; ++i) {
        // With only "Sheet1" present, AddSheet has already raised the count to 2, so the first
        // candidate is "Sheet2"; if that is taken, "Sheet3" follows.
        const std::string candidate = "Sheet" + std::to_string(i + SheetCount());
        if (!SheetNameTaken(candidate, nullptr)) return candidate;
    }
    throw Exception("Can not create unique worksheet name");
}

TXLSWorksheet& TXLSReadWriteII5::AddSheet() {
    // Added first, then named: the count used for the name includes the new sheet.
    TXLSWorksheet& sheet = PushSheet("");
    try {
        const std::string name = NewSheetName();
        sheet.SetName(name);
    } catch (...) {
        // The index entry has to go while the sheet still exists, since it is looked up by the
        // sheet's name and address.
        ForgetSheetName(sheet);
        sheets_.pop_back();
        throw;
    }
    return sheet;
}

void TXLSReadWriteII5::InsertSheets(int index, int count) {
    if (count <= 0 || index < 0) return;
    // A position past the end appends.
    index = std::min(index, SheetCount());
    for (int k = 0; k < count; ++k) {
        AddSheet();
        // Each new sheet is made at the end, where it gets its name, then moved to index + k so
        // that the new ones keep their order. Inserting 2 at index 1 puts them at 1 and 2, and the
        // former sheet 1 becomes sheet 3.
        auto sheet = std::move(sheets_.back());
        sheets_.pop_back();
        sheets_.insert(sheets_.begin() + index + k, std::move(sheet));
    }
}

void TXLSReadWriteII5::DeleteSheets(int index, int count) {
    if (index < 0 || index >= SheetCount() || count < 1) return;
    const int end = std::min(SheetCount(), index + count);
    // Names are forgotten before the erase, which destroys the sheets that the index points to.
    for (int i = index; i < end; ++i) ForgetSheetName(*sheets_[static_cast<std::size_t>(i)]);
    sheets_.erase(sheets_.begin() + index, sheets_.begin() + end);
}

int TXLSReadWriteII5::LocalePaperSize() {
    locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return 9;
    // For the paper items glibc returns the number itself, in millimetres, in place of a string
    // pointer, so the pointer value is converted and must not be dereferenced.
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
    ::freelocale(loc);
    if (width == 216 && height == 279) return 1;
    if (width == 216 && height == 356) return 5;
    if (width == 297 && height == 420) return 8;
    return 9;
}

int TXLSReadWriteII5::NewSheetPaperSize() {
    if (paperSize_ == 0) paperSize_ = LocalePaperSize();
    return paperSize_;
}

void TXLSReadWriteII5::PrepareForWrite() {
    for (auto& s : sheets_) s->CalcDimensions();
    const auto year2000 = std::chrono::sys_days(std::chrono::year(2000) / 1 / 1);
    // A creation time up to the start of 2000 is treated as missing and replaced by the current
    // time; a later one is kept.
    if (!docProps_.hasCreated || docProps_.created <= year2000) {
        docProps_.created = Now();
        docProps_.hasCreated = true;
    }
    docProps_.modified = Now();
}

void TXLSReadWriteII5::Read() { ReadFromFile(fileName_); }

void TXLSReadWriteII5::ClearForRead() {
    Clear();
    // Clear has just put a "Sheet1" back, which would otherwise stand before the sheets that are
    // read.
    sheets_.clear();
    sheetsByName_.clear();
    biff_.reset();
}

void TXLSReadWriteII5::ReadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    const std::string ext = LowerCase(std::filesystem::path(fileName).extension().string());
    bool xls = ext == ".xls" || ext == ".xlm";
    // The extension wins: a file named .xls or .xlm is not probed for the ZIP signature. Any other
    // file shorter than four bytes counts as XLS.
    if (!xls) {
        std::FILE* f = std::fopen(fileName.c_str(), "rb");
        if (!f) throw EInOutError(errno, fileName, "read");
        unsigned char sig[4] = {};
        const std::size_t n = std::fread(sig, 1, 4, f);
        std::fclose(f);
        xls = n < 4 || sig[0] != 'P' || sig[1] != 'K' || sig[2] != 3 || sig[3] != 4;
    }
    // The old model is dropped only here, so a file that failed to open in the probe above leaves
    // the sheets intact, although fileName_ already names it.
    ClearForRead();
    // A failed read leaves a usable model: at least one sheet.
    const auto ensureSheet = [this] {
        if (sheets_.empty()) PushSheet("Sheet1");
    };
    try {
        if (xls) {
            version_ = TExcelVersion::xvExcel97;
            biff_ = std::make_unique<TBIFF5>();
            TXLSReadII(*this).ReadFile(fileName);
        } else {
            version_ = TExcelVersion::xvExcel2007;
            TXLSReadXLSX(*this).Read(fileName);
        }
    } catch (...) {
        ensureSheet();
        throw;
    }
    ensureSheet();
    if (xls) return;
    // Creation time of the kept core properties, renewed on write when missing.
    const auto p = keptCoreXml.find("dcterms:created");
    if (p != std::string::npos) {
        // Skips to the end of the opening tag, whatever attributes it has.
        const auto start = keptCoreXml.find('>', p);
        int y, mo, d, h, mi, s;
        if (start != std::string::npos &&
            std::sscanf(keptCoreXml.c_str() + start + 1, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
            docProps_.created = FromLocalTime({y, mo, d, h, mi, s, 0});
            docProps_.hasCreated = true;
        }
    }
}

void TXLSReadWriteII5::Write() { WriteToFile(fileName_); }

void TXLSReadWriteII5::WriteToFile(const std::string& fileName) {
    PrepareForWrite();
    if (biff_) TXLSWriteII(*this).Write(fileName);
    else TXLSWriteXLSX(*this).Write(fileName);
}

std::uint16_t TXLSReadWriteII5::AddCellFormat(const std::string& formatCode, bool bold) {
    if (!biff_) return static_cast<std::uint16_t>(styles_.AddCellXF(formatCode, bold));
    if (biff_->version != TBIFFVersion::bv80) return 0;
    // Model format k is XF k - 1.
    return static_cast<std::uint16_t>(TXLSWriteStyles::AddCellXF(biff_->styles, formatCode, bold) + 1);
}

}  // namespace mt
