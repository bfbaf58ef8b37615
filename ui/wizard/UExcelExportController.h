#pragma once
// The Excel parts of the destination pages: sheet and records per sheet of one workbook, and the
// folder, file, file type and store type of a workbook or sheet per table.
#include <string>

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UDestSetController.h"

namespace mt::ui {

class TExcelExportController : public TFileExportController, public TTypedObject {
public:
    std::string ClassName() const override { return "TExcelExportController"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    // Resets the record limit to the format's, and lists the sheets of an existing workbook.
    void FileNameChanged(const std::string& fileName) override;
    void SourceChanged(const std::string& sourceName) override { OfferSheetName(sourceName); }
    // Selects the sheet of that name, or the first listed; an empty list takes the name as typed.
    void OfferSheetName(const std::string& name);

private:
    std::string fileName_;
};

class TExcelDestSetContainController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TExcelDestSetContainController"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
};

// The most rows a sheet of the file's format holds: 1048576 for ".xlsx"/".xlsb", else 65536.
int MaxSheetRowsOf(const std::string& fileName);

}  // namespace mt::ui
