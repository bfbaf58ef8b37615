#pragma once
// The in-memory workbook: sheets, shared strings, styles, document properties, the version that
// selects the file format, and the parts a read file carried.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/UClock.h"
#include "workbook/model/UXLSErrorManager.h"
#include "workbook/model/UXLSWorksheet.h"
#include "workbook/model/UXc12DataSST.h"
#include "workbook/model/UXc12DataStyleSheet.h"
#include "workbook/xls/UBIFF5.h"

namespace mt {

enum class TExcelVersion { xvNone, xvExcelUnknown, xvExcel21, xvExcel30, xvExcel40, xvExcel50, xvExcel97, xvExcel2007 };

struct TXc12DocProps {
    TClockTime created{};
    bool hasCreated = false;
    TClockTime modified{};
};

// Where a carried part hangs: related from the package root, the workbook or a sheet; related from
// another carried part, whose relationships are carried too (nested); or a carried part's own
// relationship part (rels).
enum class TCarriedGroup { cgPackage, cgWorkbook, cgSheet, cgNested, cgRels };

// A package part that no reader took, carried to the next write.
struct TCarriedPart {
    std::string name;  // path in the package, no leading "/"; the target of an external relationship
    std::string contentType;
    std::string relType;
    std::string bytes;
    TCarriedGroup group = TCarriedGroup::cgPackage;
    int sheetIndex = -1;    // for the sheet group
    std::string relId;      // id the owner used for it
    bool external = false;  // a relationship to a target outside the package, no part
};

class TXLSReadWriteII5 {
public:
    TXLSReadWriteII5();
    ~TXLSReadWriteII5();

    // Back to one empty sheet "Sheet1" with the default styles.
    void Clear();
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    TExcelVersion Version() const { return version_; }
    // Excel 97 (.xls) or Excel 2007 (.xlsx). Switching to Excel 97 resets the workbook to the
    // template's one empty sheet (warning 6003 when it held anything).
    void SetVersion(TExcelVersion version);
    // The XLS layer: present exactly in Excel 97 mode.
    TBIFF5* BIFF() { return biff_.get(); }
    const TBIFF5* BIFF() const { return biff_.get(); }

    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    TXLSWorksheet& Sheet(int index);
    const TXLSWorksheet& Sheet(int index) const;
    // Case ignored; null when missing. Found through an index of the names, however many sheets
    // there are.
    TXLSWorksheet* SheetByName(const std::string& name);
    // The position of the sheet in the list; -1 when it is not in it.
    int IndexOf(const TXLSWorksheet* sheet) const;
    TXLSWorksheet& AddSheet();
    // Inserts count sheets with automatic names at index, before the sheet that was there.
    void InsertSheets(int index, int count);
    void DeleteSheets(int index, int count);

    // Replaces the model with the file's content: files named .xls or .xlm as XLS; any other file
    // by its content, an XLSX package when it starts as a ZIP archive, else as XLS. The save then
    // writes the format that was read.
    void Read();
    void ReadFromFile(const std::string& fileName);

    // Writes the workbook in the format of its version (through a temporary file renamed into place).
    void Write();
    void WriteToFile(const std::string& fileName);

    TXc12DataSST& SST() { return sst_; }
    const TXc12DataSST& SST() const { return sst_; }
    TXc12DataStyleSheet& Styles() { return styles_; }
    const TXc12DataStyleSheet& Styles() const { return styles_; }
    // The cell format index of a number format ("" the general one) with, when bold, a bold font,
    // in the style records of either format; added after the existing ones. 0 for a workbook read
    // from a file older than BIFF8.
    std::uint16_t AddCellFormat(const std::string& formatCode, bool bold);
    TXc12DocProps& DocProps() { return docProps_; }
    TXLSErrorManager& Errors() { return errors_; }
    std::vector<TCarriedPart>& CarriedParts() { return carriedParts_; }
    const std::vector<TCarriedPart>& CarriedParts() const { return carriedParts_; }
    // Workbook-level elements of a read file (bookViews, definedNames, calcPr, …) by element name.
    std::map<std::string, std::string>& WorkbookCarried() { return workbookCarried_; }
    const std::map<std::string, std::string>& WorkbookCarried() const { return workbookCarried_; }

    // Parts of a read file kept whole: docProps/core.xml (its times renewed on write).
    std::string keptCoreXml;
    // Attributes of the read styles and workbook root elements beyond the default namespaces
    // (namespace declarations that carried elements need, mc:Ignorable, …).
    std::string stylesRootAttrs, workbookRootAttrs;

    // The locale's paper size: Letter 1, Legal 5, A3 8, otherwise A4 9.
    static int LocalePaperSize();
    // LocalePaperSize, asked once for all the sheets of this workbook (the locale's files are read
    // each time it is asked).
    int NewSheetPaperSize();
    // Before a write: used areas and document times.
    void PrepareForWrite();

private:
    friend class TXLSWorksheet;
    std::string NewSheetName() const;
    // Clears the model for a read: no sheets, default styles, no XLS layer.
    void ClearForRead();
    // Adds a sheet of that name at the end of the list.
    TXLSWorksheet& PushSheet(const std::string& name);
    // Whether a sheet other than except has the name (case ignored).
    bool SheetNameTaken(const std::string& name, const TXLSWorksheet* except) const;
    // Moves a sheet of the list from its old name to its new one in the index.
    void SheetRenamed(const TXLSWorksheet& sheet, const std::string& oldName);
    void ForgetSheetName(const TXLSWorksheet& sheet);

    std::string fileName_;
    TExcelVersion version_ = TExcelVersion::xvExcel2007;
    TXc12DataSST sst_;
    TXc12DataStyleSheet styles_;
    TXc12DocProps docProps_;
    TXLSErrorManager errors_;
    std::vector<std::unique_ptr<TXLSWorksheet>> sheets_;
    // Every sheet of the list under its upper-cased name. Names are unique but for sheets not yet
    // named (an empty name), hence a multimap.
    std::unordered_multimap<std::string, TXLSWorksheet*> sheetsByName_;
    int paperSize_ = 0;  // 0: not asked yet
    std::vector<TCarriedPart> carriedParts_;
    std::map<std::string, std::string> workbookCarried_;
    std::unique_ptr<TBIFF5> biff_;
};

}  // namespace mt
