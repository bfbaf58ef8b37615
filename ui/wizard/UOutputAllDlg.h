#pragma once
// The run page of a table-set export: progress of the table and of the whole set.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class outputAllDlgArea;
}

namespace mt::ui {

class TOutputAllDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputAllDlg(QWidget* parent = nullptr);
    ~TOutputAllDlg() override;
    std::string ClassName() const override { return "TOutputAllDlg"; }

private:
    std::unique_ptr<Ui::outputAllDlgArea> ui_;
};

}  // namespace mt::ui
