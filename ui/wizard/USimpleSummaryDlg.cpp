/*
 * Builds the summary page by placing the generated controls in the wizard's work area and then
 * calling NameControls.
 */
#include "ui/wizard/USimpleSummaryDlg.h"

#include "ui_USimpleSummaryDlg.h"

namespace mt::ui {

TSimpleSummaryDlg::TSimpleSummaryDlg(QWidget* parent)
    : TSummaryDlg("SimpleSummaryDlg", true, parent), ui_(std::make_unique<Ui::simpleSummaryDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TSimpleSummaryDlg::~TSimpleSummaryDlg() = default;

}  // namespace mt::ui
