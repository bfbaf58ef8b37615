/*
 * Binds the run page's controls to the package fields by looking them up under their object names,
 * so those names must match the ones the form sets.
 */
#include "ui/wizard/UConvertExecuteUIPackage.h"

namespace mt::ui {

void TOutputUIPackage::Init(QWidget* form) {
    pbConvert = Find<QProgressBar>(form, "pbConvert");
    lblMessage = Find<QLabel>(form, "lblMessage");
    lblNotify = Find<QLabel>(form, "lblNotify");
    lblPercent = Find<QLabel>(form, "lblPercent");
    memOutput = Find<QPlainTextEdit>(form, "memOutput");
}

void TConvertExecuteUIPackage::Init(QWidget* form) {
    output.Init(form);
    btnView = Find<QPushButton>(form, "btnView");
}

void TProgressBatchOutputUIPackage::Init(QWidget* form) {
    pbBatch = Find<QProgressBar>(form, "pbBatch");
    lblBatchMessage = Find<QLabel>(form, "lblBatchMessage");
    lblBatchNotify = Find<QLabel>(form, "lblBatchNotify");
    lblBatchPercent = Find<QLabel>(form, "lblBatchPercent");
}

// SetColumnConfig must be called before this, because the positions are copied into the grid
// package here. A form with a "grdTables" table gets the grid package; a form without one gets the
// batch progress package.
void TNItemConvertExecuteUIPackage::Init(QWidget* form) {
    TConvertExecuteUIPackage::Init(form);
    if (FindOptional<QTableWidget>(form, "grdTables")) {
        grid_ = std::make_unique<TGridBatchOutputUIPackage>();
        grid_->SetColumnConfig(columns_);
        grid_->Init(form);
    } else {
        progress_ = std::make_unique<TProgressBatchOutputUIPackage>();
        progress_->Init(form);
    }
}

}  // namespace mt::ui
