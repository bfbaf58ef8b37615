#pragma once
// The Excel controls of the file page: replace, sheet name, new sheet, records per sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "ui/wizard/URadioGroup.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

// The check boxes of the workbook options beyond plain cells, on both Excel pages (each optional).
struct TCellOptionBoxes {
    void Find(QWidget* form);
    template <typename Options>
    void Show(const Options& o) const {
        Set(chkDateCells, o.dateCells);
        Set(chkHeaderStyle, o.headerStyle);
        Set(chkFitColumns, o.fitColumns);
    }
    template <typename Options>
    void Take(Options& o) const {
        o.dateCells = Get(chkDateCells, o.dateCells);
        o.headerStyle = Get(chkHeaderStyle, o.headerStyle);
        o.fitColumns = Get(chkFitColumns, o.fitColumns);
    }
    static void Set(QCheckBox* box, bool on) {
        if (box) box->setChecked(on);
    }
    static bool Get(const QCheckBox* box, bool absent) { return box ? box->isChecked() : absent; }

    QCheckBox* chkDateCells = nullptr;
    QCheckBox* chkHeaderStyle = nullptr;
    QCheckBox* chkFitColumns = nullptr;
};

class TExcelExportUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TExcelExportUIPackage"; }
    void Init(QWidget* form) override;
    QCheckBox* chkNewFile = nullptr;
    QComboBox* cbbSheetName = nullptr;
    QPushButton* btnNewSheet = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
    TRadioGroup* rgSaveType = nullptr;  // optional
    TCellOptionBoxes cellOptions;
};

}  // namespace mt::ui
