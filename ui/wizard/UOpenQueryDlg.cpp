/*
 * Builds the query page, with the SQL in a fixed-width font and long lines unwrapped until the
 * wrap button is switched on. The controls exist only after setupUi, so the setup and NameControls
 * follow it.
 */
#include "ui/wizard/UOpenQueryDlg.h"

#include <QFontDatabase>

#include "ui_UOpenQueryDlg.h"

namespace mt::ui {

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent)
    : TWizardDlg("OpenQueryDlg", true, parent), ui_(std::make_unique<Ui::openQueryDlgArea>()) {
    ui_->setupUi(WorkArea());
    ui_->edtSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->edtSql->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ui_->tbWrap, &QToolButton::toggled, this, [this](bool wrap) {
        ui_->edtSql->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    NameControls();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
TOpenQueryDlg::~TOpenQueryDlg() = default;

}  // namespace mt::ui
