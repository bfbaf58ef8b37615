#pragma once
// The summary page: what will be exported, which rows, errors to allow, log file.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class simpleSummaryDlgArea;
}

namespace mt::ui {

class TSimpleSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TSimpleSummaryDlg(QWidget* parent = nullptr);
    ~TSimpleSummaryDlg() override;
    std::string ClassName() const override { return "TSimpleSummaryDlg"; }

private:
    std::unique_ptr<Ui::simpleSummaryDlgArea> ui_;
};

}  // namespace mt::ui
