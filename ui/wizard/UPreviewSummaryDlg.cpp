/*
 * Builds the summary page with its preview area inside the base page's work area; NameControls
 * needs setupUi done first.
 */
#include "ui/wizard/UPreviewSummaryDlg.h"

#include "ui_UPreviewSummaryDlg.h"

namespace mt::ui {

TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget* parent)
    : TSummaryDlg("PreviewSummaryDlg", true, parent), ui_(std::make_unique<Ui::previewSummaryDlgArea>()) {
    ui_->setupUi(WorkArea());
    NameControls();
}

TPreviewSummaryDlg::~TPreviewSummaryDlg() = default;

}  // namespace mt::ui
