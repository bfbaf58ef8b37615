#pragma once
// The Excel file page: one workbook for the export.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class saveExcelDlgArea;
}

namespace mt::ui {

class TSaveExcelDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSaveExcelDlg(QWidget* parent = nullptr);
    ~TSaveExcelDlg() override;
    std::string ClassName() const override { return "TSaveExcelDlg"; }

private:
    std::unique_ptr<Ui::saveExcelDlgArea> ui_;
};

}  // namespace mt::ui
