#include "ui/main/USqlForm.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "app/base/UErrors.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "db/USqliteQuery.h"

namespace mt::ui {

TQueryResultModel::TQueryResultModel(QObject* parent) : QAbstractTableModel(parent) {}
TQueryResultModel::~TQueryResultModel() = default;

void TQueryResultModel::SetQuery(std::unique_ptr<TSqliteQuery> query) {
    beginResetModel();
    rows_.clear();
    headers_.clear();
    query_ = std::move(query);
    for (int i = 0; i < query_->FieldCount(); ++i) headers_ << QString::fromStdString(query_->FieldName(i));
    endResetModel();
    if (canFetchMore()) fetchMore();
}

void TQueryResultModel::Clear() {
    beginResetModel();
    rows_.clear();
    headers_.clear();
    query_.reset();
    endResetModel();
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : headers_.size(); }

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const auto& row = rows_[static_cast<size_t>(index.row())];
    return index.column() < static_cast<int>(row.size()) ? row[static_cast<size_t>(index.column())] : QString();
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QVariant();
    return section + 1;
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->Active() && !query_->Eof();
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Read the block first: a failing step must not leave the view with announced rows missing.
    std::vector<std::vector<QString>> block;
    QString error;
    try {
        while (block.size() < kBlockSize && !query_->Eof()) {
            std::vector<QString> row;
            row.reserve(static_cast<size_t>(headers_.size()));
            for (int i = 0; i < headers_.size(); ++i) row.push_back(QString::fromStdString(query_->AsString(i)));
            block.push_back(std::move(row));
            query_->Next();
        }
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        query_->Close();
    }
    if (!block.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
        for (auto& row : block) rows_.push_back(std::move(row));
        endInsertRows();
    }
    if (!error.isEmpty()) emit fetchFailed(error);
}

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
    setObjectName("SqlForm");
    edtSql_ = new QPlainTextEdit(this);
    edtSql_->setObjectName("edtSql");
    edtSql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edtSql_->setAccessibleName("SQL");
    edtSql_->setLineWrapMode(QPlainTextEdit::NoWrap);

    model_ = new TQueryResultModel(this);
    grdResult_ = new QTableView(this);
    grdResult_->setObjectName("grdResult");
    grdResult_->setAccessibleName("Result");
    grdResult_->setModel(model_);
    grdResult_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResult_->verticalHeader()->setDefaultSectionSize(grdResult_->fontMetrics().height() + 6);

    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName("lblMessage");
    lblMessage_->setAccessibleName("Message");
    lblMessage_->setWordWrap(true);
    lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblMessage_->hide();
    connect(model_, &TQueryResultModel::fetchFailed, this, &TSqlForm::ShowMessage);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(edtSql_);
    splitter->addWidget(grdResult_);
    splitter->setStretchFactor(1, 2);
    auto* run = new QAction(QIcon::fromTheme("media-playback-start", style()->standardIcon(QStyle::SP_MediaPlay)),
                            "&Run", this);
    run->setObjectName("actRun");
    run->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    run->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    run->setToolTip("Run the statements (F5, Ctrl+Enter)");
    connect(run, &QAction::triggered, this, &TSqlForm::Run);
    addAction(run);
    // The command is visible, not only a key.
    auto* bar = new QToolBar(this);
    bar->setObjectName("tbSql");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(run);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(lblMessage_);
    setWindowIcon(QIcon::fromTheme("text-x-script", style()->standardIcon(QStyle::SP_FileIcon)));
    setFocusProxy(edtSql_);
}

TSqlForm::~TSqlForm() = default;

void TSqlForm::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw Exception("Cannot open \"" + fileName + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    edtSql_->setPlainText(QString::fromStdString(text.str()));
    fileName_ = fileName;
}

void TSqlForm::SetStatement(const std::string& sql) { edtSql_->setPlainText(QString::fromStdString(sql)); }

std::string TSqlForm::Statement() const { return edtSql_->toPlainText().toStdString(); }

QString TSqlForm::MessageText() const { return lblMessage_->isHidden() ? QString() : lblMessage_->text(); }

void TSqlForm::ShowMessage(const QString& text) {
    lblMessage_->setText(text);
    lblMessage_->setVisible(!text.isEmpty());
}

void TSqlForm::Run() {
    model_->Clear();
    ShowMessage({});
    if (!factory_ || !factory_->GetConnection().Connected()) {
        ShowMessage("Not logged on to a database.");
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto query = std::make_unique<TSqliteQuery>(factory_->GetConnection());
        query->Open(Statement());
        const bool hasColumns = query->FieldCount() > 0;
        if (hasColumns) model_->SetQuery(std::move(query));
        else ShowMessage("Statement executed.");
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace mt::ui
