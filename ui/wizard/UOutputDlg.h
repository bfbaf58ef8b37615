#pragma once
// The run page of a one-item export.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class outputDlgArea;
}

namespace mt::ui {

class TOutputDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputDlg(QWidget* parent = nullptr);
    ~TOutputDlg() override;
    std::string ClassName() const override { return "TOutputDlg"; }

private:
    std::unique_ptr<Ui::outputDlgArea> ui_;
};

}  // namespace mt::ui
