#include "ui/main/UViewDataForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/base/UErrors.h"
#include "app/base/UStrUtils.h"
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
    auto* top = new QHBoxLayout;
    top->addWidget(navigator);
    top->addStretch(1);
    top->addWidget(lblCount_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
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
    std::int64_t records = -1;
    if (factory_->GetDictionary().WantRecordCount(statement)) {
        // A failing count only leaves the count out.
        try {
            TSqliteQuery count(connection);
            count.Open(RecordCountSQL(statement));
            records = count.AsInteger(0);
            lblCount_->setText(QString::number(records) + " Records");
        } catch (const std::exception&) {
            lblCount_->clear();
        }
    }
    auto query = std::make_unique<TSqliteQuery>(connection);
    query->Open(statement);
    if (TQueryResultModel::CanReadInBlocks(connection, statement)) {
        // The first block now, the others on the reading thread as the grid scrolls to them.
        std::vector<TResultRow> first = TQueryResultModel::ReadBlock(*query, kFetchRows);
        if (records < 0 && first.size() < static_cast<std::size_t>(kFetchRows))
            records = static_cast<std::int64_t>(first.size());
        model_->SetWindow(connection, statement, std::move(query), std::move(first), records);
    } else {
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
