#pragma once
// The Excel parts of the destination pages: sheet and records per sheet of one workbook, and the
// folder, file, file type and store type of a workbook or sheet per table.
#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UDataConvertController.h"

namespace mt::ui {

class TExcelExportController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TExcelExportController"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
};

class TExcelDestSetContainController : public TDataConvertController, public TTypedObject {
public:
    std::string ClassName() const override { return "TExcelDestSetContainController"; }
    void SetRoleType(const std::string&, const std::string&) override {}
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
};

}  // namespace mt::ui
