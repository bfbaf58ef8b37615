#include "ui/main/UViewDataForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolBar>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"
#include "ui/main/UPanDBGrid.h"
#include "ui/main/UQueryResultModel.h"
#include "ui/main/USqlRunner.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UWizardServices.h"
#include "ui_UViewDataForm.h"

namespace mt::ui {

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<::Ui::ViewDataForm>()) {
    ui_->setupUi(this);
    model_ = new TQueryResultModel(this);
    model_->SetBlockSize(kFetchRows);
    ui_->grdData->SetResult(model_);
    // The grid makes its own navigator; it leads the top row.
    QToolBar* navigator = ui_->grdData->NewNavigator(this);
    navigator->setObjectName("navData");
    ui_->layTop->insertWidget(0, navigator);

    // Shown while rows are counted or read: a busy bar and Stop.
    connect(ui_->btnStop, &QPushButton::clicked, model_, &TQueryResultModel::StopReading);
    connect(model_, &TQueryResultModel::readingChanged, ui_->pnlReading, &QWidget::setVisible);
    QPushButton* btnClose = ui_->bbxButtons->button(QDialogButtonBox::Close);
    btnClose->setObjectName("btnClose");
    setTabOrder(ui_->btnStop, btnClose);
    // Close closes, whatever is being read; Esc stops the reading first (reject).
    connect(ui_->bbxButtons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    connect(model_, &TQueryResultModel::recordCountChanged, this, [this](qint64 rows) {
        if (showCount_ && rows >= 0) ui_->lblCount->setText(QString::number(rows) + " Records");
    });
    connect(model_, &TQueryResultModel::fetchFailed, this,
            [this](const QString& m) { ShowError(this, m.toStdString()); });
}

TViewDataForm::~TViewDataForm() = default;

void TViewDataForm::OpenData(const std::string& statement) {
    model_->Clear();
    ui_->lblCount->clear();
    if (!factory_) throw Exception("Not logged on to a database.");
    TSqliteConnection& connection = factory_->GetConnection();
    showCount_ = factory_->GetDictionary().WantRecordCount(statement);
    auto query = std::make_unique<TSqliteQuery>(connection);
    query->Open(statement);
    if (TQueryResultModel::CanReadInBlocks(connection, statement)) {
        // The first block now; the count and the other blocks on the reading thread, so a slow
        // count never holds the window (a failing one leaves the count out).
        std::vector<TResultRow> first = TQueryResultModel::ReadBlock(*query, kFetchRows);
        const std::int64_t records =
            first.size() < static_cast<std::size_t>(kFetchRows) ? static_cast<std::int64_t>(first.size()) : -1;
        model_->SetWindow(connection, statement, std::move(query), std::move(first), records);
    } else {
        if (showCount_) {
            try {
                TSqliteQuery count(connection);
                count.Open(RecordCountSQL(statement));
                ui_->lblCount->setText(QString::number(count.AsInteger(0)) + " Records");
            } catch (const std::exception&) {
                ui_->lblCount->clear();
            }
        }
        showCount_ = false;
        model_->SetQuery(std::move(query));
    }
    ui_->grdData->NarrowColumns(200);
}

// The result is true whenever the call returns, as failure is reported by exception, in which case
// the window is not shown.
bool TViewDataForm::ShowData(const std::string& statement) {
    OpenData(statement);
    exec();
    // Drops the result once the window is closed, rather than keeping it for as long as the form
    // object lives.
    model_->Clear();
    return true;
}

QString TViewDataForm::RecordCountText() const { return ui_->lblCount->text(); }

TPanDBGrid& TViewDataForm::Grid() const { return *ui_->grdData; }

void TViewDataForm::reject() {
    if (model_->IsReading()) {
        model_->StopReading();
        return;
    }
    QDialog::reject();
}

void ShowDataViewer(QWidget* parent, const std::string& statement) {
    TViewDataForm form(parent);
    form.SetFactory(SourceDBFactory());
    try {
        form.ShowData(statement);
    } catch (const std::exception& e) {
        ShowError(parent, e.what());
    }
}

}  // namespace mt::ui
