#pragma once
// The controls of the Excel set page: folder, file, file type, store type, records per sheet.
#include <QComboBox>
#include <QSpinBox>

#include "ui/wizard/UExcelExportUIPackage.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/URadioGroup.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TExcelDestSetContainUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TExcelDestSetContainUIPackage"; }
    void Init(QWidget* form) override;
    TFileNameEdit* edtDataFolder = nullptr;
    TFileNameEdit* edtDataFile = nullptr;
    QComboBox* cbbEncoding = nullptr;
    TRadioGroup* rgFileType = nullptr;
    TRadioGroup* rgStoreType = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
    TCellOptionBoxes cellOptions;
};

}  // namespace mt::ui
