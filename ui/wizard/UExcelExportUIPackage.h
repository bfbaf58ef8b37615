#pragma once
// The Excel controls of the file page: replace, sheet name, new sheet, records per sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "ui/wizard/URadioGroup.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

class TExcelExportUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TExcelExportUIPackage"; }
    void Init(QWidget* form) override;
    QCheckBox* chkNewFile = nullptr;
    QComboBox* cbbSheetName = nullptr;
    QPushButton* btnNewSheet = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
    TRadioGroup* rgSaveType = nullptr;  // optional
};

}  // namespace mt::ui
