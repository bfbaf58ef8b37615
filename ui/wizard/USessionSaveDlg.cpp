#include "ui/wizard/USessionSaveDlg.h"

#include "engine/UConvertSession.h"
#include "session/USessionManager.h"
#include "ui/wizard/UFileNameEdit.h"
#include "ui/wizard/UMessages.h"
#include "ui_USessionSaveDlg.h"

namespace mt::ui {

namespace {
bool& BatchFileOffered() {
    static bool offered = false;
    return offered;
}
}  // namespace

void TSessionSaveDlg::SetBatchFileOffered(bool offered) { BatchFileOffered() = offered; }

TSessionSaveDlg::TSessionSaveDlg(const TTaskSession& session, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SessionSaveDlg>()) {
    ui_->setupUi(this);
    const TSessionFileSetting& setting = session.FileSetting();
    defaultExt_ = setting.defaultExt;
    ui_->lblDescription->setText(QString::fromStdString(TSessionManager::SaveDescription(session)));
    ui_->edtFileName->SetFilter(setting.filter);
    ui_->edtFileName->SetDefaultExt(setting.defaultExt);
    std::string name = session.FileName();
    if (const auto* convert = dynamic_cast<const TConvertSession*>(&session); convert && name.empty())
        name = TSessionManager::ProposedFileName(*convert);
    ui_->edtFileName->SetFileName(name);
    ui_->btnSaveAndBatch->setVisible(BatchFileOffered());
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { CheckAndAccept(false); });
    connect(ui_->btnSaveAndBatch, &QPushButton::clicked, this, [this] { CheckAndAccept(true); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

std::string TSessionSaveDlg::FileName() const { return ui_->edtFileName->FileName(); }

bool TSessionSaveDlg::CheckAndAccept(bool makeBatchFile) {
    try {
        ui_->edtFileName->SetFileName(TSessionManager::CheckSessionFileName(FileName(), defaultExt_));
    } catch (const std::exception& e) {
        ShowRefusal(this, e.what());
        ui_->edtFileName->setFocus();
        return false;
    }
    makeBatchFile_ = makeBatchFile;
    accept();
    return true;
}

}  // namespace mt::ui
