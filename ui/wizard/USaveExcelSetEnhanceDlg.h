#pragma once
// The Excel set page: a workbook or a sheet for each table.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class saveExcelSetEnhanceDlgArea;
}

namespace mt::ui {

class TSaveExcelSetEnhanceDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSaveExcelSetEnhanceDlg(QWidget* parent = nullptr);
    ~TSaveExcelSetEnhanceDlg() override;
    std::string ClassName() const override { return "TSaveExcelSetEnhanceDlg"; }

private:
    std::unique_ptr<Ui::saveExcelSetEnhanceDlgArea> ui_;
};

}  // namespace mt::ui
