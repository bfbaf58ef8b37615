#pragma once
// The summary page with a preview of the destination's rows.
#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class previewSummaryDlgArea;
}

namespace mt::ui {

class TPreviewSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr);
    ~TPreviewSummaryDlg() override;
    std::string ClassName() const override { return "TPreviewSummaryDlg"; }

private:
    std::unique_ptr<Ui::previewSummaryDlgArea> ui_;
};

}  // namespace mt::ui
