#include "ui/main/UViewDataForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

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

namespace mt::ui {

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewDataForm");
    setWindowTitle("View Data");
    model_ = new TQueryResultModel(this);
    model_->SetBlockSize(kFetchRows);
    grdData_ = new TPanDBGrid(this);
    grdData_->setObjectName("grdData");
    grdData_->setAccessibleName("Data");
    grdData_->SetResult(model_);
    grdData_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QToolBar* navigator = grdData_->NewNavigator(this);
    navigator->setObjectName("navData");
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName("lblCount");
    // Shown while rows are counted or read: a busy bar and Stop.
    pnlReading_ = new QWidget(this);
    pnlReading_->setObjectName("pnlReading");
    auto* reading = new QHBoxLayout(pnlReading_);
    reading->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(pnlReading_);
    bar->setObjectName("prgRead");
    bar->setRange(0, 0);
    bar->setMaximumSize(100, 14);
    auto* stop = new QPushButton("Stop", pnlReading_);
    stop->setObjectName("btnStop");
    connect(stop, &QPushButton::clicked, model_, &TQueryResultModel::StopReading);
    reading->addWidget(bar);
    reading->addWidget(stop);
    pnlReading_->hide();
    connect(model_, &TQueryResultModel::readingChanged, pnlReading_, &QWidget::setVisible);
    auto* top = new QHBoxLayout;
    top->addWidget(navigator);
    top->addStretch(1);
    top->addWidget(pnlReading_);
    top->addWidget(lblCount_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    // Close closes, whatever is being read; Esc stops the reading first (reject).
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    connect(model_, &TQueryResultModel::recordCountChanged, this, [this](qint64 rows) {
        if (showCount_ && rows >= 0) lblCount_->setText(QString::number(rows) + " Records");
    });
    connect(model_, &TQueryResultModel::fetchFailed, this,
            [this](const QString& m) { ShowError(this, m.toStdString()); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData_, 1);
    layout->addWidget(buttons);
    resize(760, 480);
}

TViewDataForm::~TViewDataForm() = default;

void TViewDataForm::OpenData(const std::string& statement) {
    model_->Clear();
    lblCount_->clear();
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
                lblCount_->setText(QString::number(count.AsInteger(0)) + " Records");
            } catch (const std::exception&) {
                lblCount_->clear();
            }
        }
        showCount_ = false;
        model_->SetQuery(std::move(query));
    }
    grdData_->NarrowColumns(200);
}

bool TViewDataForm::ShowData(const std::string& statement) {
    OpenData(statement);
    exec();
    model_->Clear();
    return true;
}

QString TViewDataForm::RecordCountText() const { return lblCount_->text(); }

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
