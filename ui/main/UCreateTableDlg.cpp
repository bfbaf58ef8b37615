#include "ui/main/UCreateTableDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "base/UStrUtils.h"
#include "db/UTableCreator.h"
#include "db/UTableDesign.h"
#include "ui/main/USqlMessageForm.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UMessages.h"

namespace mt::ui {

namespace {

const char* const kAutoDetect = "Auto Detect";

// A cell edited through a list: the data types (typing allowed, as loaded types need not be in
// the list) or the index types (a choice only).
class TListDelegate : public QStyledItemDelegate {
public:
    TListDelegate(bool editable, const QString& accessibleName, QObject* parent)
        : QStyledItemDelegate(parent), editable_(editable), accessibleName_(accessibleName) {}
    void SetItems(const QStringList& items) { items_ = items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(editable_);
        combo->addItems(items_);
        combo->setAccessibleName(accessibleName_);
        // A choice from the list is taken at once, without leaving the cell first.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto* self = const_cast<TListDelegate*>(this);
            emit self->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        const int at = combo->findText(text, Qt::MatchFixedString);
        if (at >= 0) combo->setCurrentIndex(at);
        else if (editable_) combo->setCurrentText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    bool editable_;
    QString accessibleName_;
    QStringList items_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string TrimmedCell(const QTableWidget* grid, int row, int column) { return Trim(CellText(grid, row, column)); }

QTableWidget* NewGrid(QWidget* parent, const char* name, const QString& accessibleName, const QStringList& headers) {
    auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    return grid;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QString& accessibleName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    return button;
}

// Where a new row goes: after the selected row, or first when none is; a selection past the end is the last row.
int InsertPosition(const QTableWidget* grid) {
    const int row = grid->currentRow();
    if (grid->rowCount() == 0 || row < 0) return 0;
    return std::min(row, grid->rowCount() - 1) + 1;
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CreateTableDlg");
    setWindowTitle("Create Table");
    sqlMessage_ = new TSqlMessageForm(this);
    BuildLayout();
    resize(820, 560);
    setMinimumSize(640, 420);
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::BuildLayout() {
    lblSchema_ = new QLabel("&Schema", this);
    lblSchema_->setObjectName("lblSchema");
    cmbSchema_ = new QComboBox(this);
    cmbSchema_->setObjectName("cmbSchema");
    cmbSchema_->setAccessibleName("Schema");
    cmbSchema_->setMinimumWidth(140);
    lblSchema_->setBuddy(cmbSchema_);
    // Shown only for databases with schemas.
    lblSchema_->hide();
    cmbSchema_->hide();

    auto* lblTableName = new QLabel("&Table Name", this);
    lblTableName->setObjectName("lblTableName");
    edtTableName_ = new QLineEdit(this);
    edtTableName_->setObjectName("edtTableName");
    edtTableName_->setAccessibleName("Table Name");
    lblTableName->setBuddy(edtTableName_);

    lblFieldType_ = new QLabel("&Field Type ", this);
    lblFieldType_->setObjectName("lblFieldType");
    cmbFieldType_ = new QComboBox(this);
    cmbFieldType_->setObjectName("cmbFieldType");
    cmbFieldType_->setAccessibleName("Field Type");
    cmbFieldType_->addItem(kAutoDetect);
    cmbFieldType_->setMinimumWidth(140);
    lblFieldType_->setBuddy(cmbFieldType_);
    connect(cmbFieldType_, &QComboBox::activated, this,
            [this](int at) { ApplyFieldType(cmbFieldType_->itemText(at)); });

    stkView_ = new QStackedWidget(this);
    stkView_->setObjectName("stkView");
    pgcTable_ = new QTabWidget(stkView_);
    pgcTable_->setObjectName("pgcTable");
    pgcTable_->setAccessibleName("Table design");

    tabColumns_ = new QWidget(pgcTable_);
    tabColumns_->setObjectName("tabColumns");
    grdColumns_ = NewGrid(tabColumns_, "grdColumns", "Columns",
                          {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"});
    auto* typeDelegate = new TListDelegate(true, "Data Type", grdColumns_);
    grdColumns_->setItemDelegateForColumn(colDataType, typeDelegate);
    grdColumns_->setColumnWidth(colFieldName, 150);
    grdColumns_->setColumnWidth(colDataType, 130);
    grdColumns_->setColumnWidth(colDefault, 90);
    // Each mark column as wide as its own caption.
    for (int c : {colNotNull, colPrimaryKey, colAutoIncrement})
        grdColumns_->setColumnWidth(c, grdColumns_->horizontalHeader()->fontMetrics().horizontalAdvance(
                                           grdColumns_->horizontalHeaderItem(c)->text()) +
                                           24);
    connect(grdColumns_, &QTableWidget::itemChanged, this, &TCreateTableDlg::OnColumnItemChanged);
    btnInsertColumn_ = NewButton(tabColumns_, "btnInsertColumn", "&Insert Column", "Insert Column");
    btnDeleteColumn_ = NewButton(tabColumns_, "btnDeleteColumn", "&Delete Column", "Delete Column");
    connect(btnInsertColumn_, &QPushButton::clicked, this, &TCreateTableDlg::InsertColumn);
    connect(btnDeleteColumn_, &QPushButton::clicked, this, &TCreateTableDlg::DeleteColumn);
    auto* columnButtons = new QVBoxLayout;
    columnButtons->addWidget(btnInsertColumn_);
    columnButtons->addWidget(btnDeleteColumn_);
    columnButtons->addStretch();
    auto* columnsLayout = new QHBoxLayout(tabColumns_);
    columnsLayout->addWidget(grdColumns_, 1);
    columnsLayout->addLayout(columnButtons);
    pgcTable_->addTab(tabColumns_, "&Columns");

    tabIndexes_ = new QWidget(pgcTable_);
    tabIndexes_->setObjectName("tabIndexes");
    grdIndexes_ = NewGrid(tabIndexes_, "grdIndexes", "Indexes", {"Index Name", "Columns", "Index Type"});
    auto* indexTypeDelegate = new TListDelegate(false, "Index Type", grdIndexes_);
    indexTypeDelegate->SetItems({kUniqueIndex, kNonUniqueIndex});
    grdIndexes_->setItemDelegateForColumn(colIndexType, indexTypeDelegate);
    grdIndexes_->setColumnWidth(colIndexName, 190);
    grdIndexes_->setColumnWidth(colIndexColumns, 260);
    grdIndexes_->setColumnWidth(colIndexType, 120);
    // The same captions as on the columns page: one page shows at a time, so the mnemonics do not clash.
    btnInsertIndex_ = NewButton(tabIndexes_, "btnInsertIndex", "&Insert Column", "Insert Column");
    btnInsertIndex_->setAccessibleDescription("Inserts an index");
    btnDeleteIndex_ = NewButton(tabIndexes_, "btnDeleteIndex", "&Delete Column", "Delete Column");
    btnDeleteIndex_->setAccessibleDescription("Deletes the selected index");
    connect(btnInsertIndex_, &QPushButton::clicked, this, &TCreateTableDlg::InsertIndex);
    connect(btnDeleteIndex_, &QPushButton::clicked, this, &TCreateTableDlg::DeleteIndex);
    auto* indexButtons = new QVBoxLayout;
    indexButtons->addWidget(btnInsertIndex_);
    indexButtons->addWidget(btnDeleteIndex_);
    indexButtons->addStretch();
    auto* indexesLayout = new QHBoxLayout(tabIndexes_);
    indexesLayout->addWidget(grdIndexes_, 1);
    indexesLayout->addLayout(indexButtons);
    pgcTable_->addTab(tabIndexes_, "Inde&xes");

    memSql_ = new QPlainTextEdit(stkView_);
    memSql_->setObjectName("memViewSql");
    memSql_->setAccessibleName("SQL");
    memSql_->setReadOnly(true);
    memSql_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    stkView_->addWidget(pgcTable_);
    stkView_->addWidget(memSql_);

    btnView_ = new QToolButton(this);
    btnView_->setObjectName("btnView");
    btnView_->setAccessibleName("View");
    btnView_->setText("&View Form");
    btnView_->setPopupMode(QToolButton::MenuButtonPopup);
    btnView_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnView_->setFocusPolicy(Qt::StrongFocus);
    auto* viewMenu = new QMenu(btnView_);
    viewMenu->setObjectName("mnuView");
    QAction* actViewSql = viewMenu->addAction("View &SQL", this, &TCreateTableDlg::ViewSql);
    actViewSql->setObjectName("actViewSql");
    QAction* actViewForm = viewMenu->addAction("View &Form", this, &TCreateTableDlg::ViewForm);
    actViewForm->setObjectName("actViewForm");
    btnView_->setMenu(viewMenu);
    // The button itself switches to the other view; its caption names the one shown.
    connect(btnView_, &QToolButton::clicked, this, [this] {
        if (stkView_->currentWidget() == memSql_) ViewForm();
        else ViewSql();
    });

    btnOK_ = new QPushButton("OK", this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setAccessibleName("OK");
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &TCreateTableDlg::Ok);
    btnCancel_ = new QPushButton("Cancel", this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setAccessibleName("Cancel");
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QGridLayout;
    top->addWidget(lblSchema_, 0, 0);
    top->addWidget(cmbSchema_, 0, 1);
    top->addWidget(lblTableName, 0, 2);
    top->addWidget(edtTableName_, 0, 3);
    top->addWidget(lblFieldType_, 0, 4);
    top->addWidget(cmbFieldType_, 0, 5);
    top->setColumnStretch(3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnView_);
    bottom->addStretch();
    bottom->addWidget(btnOK_);
    bottom->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stkView_, 1);
    layout->addLayout(bottom);

    setTabOrder(cmbSchema_, edtTableName_);
    setTabOrder(edtTableName_, cmbFieldType_);
    setTabOrder(cmbFieldType_, pgcTable_);
    setTabOrder(pgcTable_, grdColumns_);
    setTabOrder(grdColumns_, btnInsertColumn_);
    setTabOrder(btnInsertColumn_, btnDeleteColumn_);
    setTabOrder(btnDeleteColumn_, grdIndexes_);
    setTabOrder(grdIndexes_, btnInsertIndex_);
    setTabOrder(btnInsertIndex_, btnDeleteIndex_);
    setTabOrder(btnDeleteIndex_, memSql_);
    setTabOrder(memSql_, btnView_);
    setTabOrder(btnView_, btnOK_);
    setTabOrder(btnOK_, btnCancel_);
    edtTableName_->setFocus();
}

void TCreateTableDlg::SetCreator(TTableCreator* creator) {
    creator_ = creator;
    if (!creator_) return;
    QStringList types;
    for (const auto& t : creator_->DataTypes()) types << Q(t);
    static_cast<TListDelegate*>(grdColumns_->itemDelegateForColumn(colDataType))->SetItems(types);
    grdColumns_->setColumnHidden(colAutoIncrement, !creator_->HasAutoIncrement());
    grdColumns_->setColumnHidden(colDefault, !creator_->HasDefaultValue());
    grdColumns_->setColumnHidden(colNotNull, !creator_->HasNotNull());
    pgcTable_->setTabVisible(pgcTable_->indexOf(tabIndexes_), creator_->HasIndexes());
    cmbFieldType_->clear();
    cmbFieldType_->addItem(kAutoDetect);
    for (const auto& choice : creator_->TypeChoices()) cmbFieldType_->addItem(Q(choice));
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    dictionary_ = dictionary;
    const bool schemas = dictionary_ && dictionary_->SupportsSchemas();
    lblSchema_->setVisible(schemas);
    cmbSchema_->setVisible(schemas);
    cmbSchema_->clear();
    if (!schemas) return;
    for (const auto& name : dictionary_->GetSchemaNames()) cmbSchema_->addItem(Q(name));
    std::string schema = dictionary_->CurrentSchema();
    if (schema.empty()) schema = dictionary_->GetDefaultSchema();
    const int at = cmbSchema_->findText(Q(schema));
    if (at >= 0) cmbSchema_->setCurrentIndex(at);
}

void TCreateTableDlg::SetTableName(const std::string& text) {
    edtTableName_->setText(Q(creator_ ? creator_->CleanTableName(text) : Trim(text)));
}

std::string TCreateTableDlg::GetTableName() const { return edtTableName_->text().toStdString(); }

std::string TCreateTableDlg::UniqueFieldName(const std::string& name) const {
    const auto taken = [this](const QString& candidate) {
        for (int row = 0; row < grdColumns_->rowCount(); ++row)
            if (Q(CellText(grdColumns_, row, colFieldName)).compare(candidate, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const std::size_t keep =
        static_cast<std::size_t>(std::max(1, (creator_ ? creator_->MaxFieldNameLength() : 255) - 4));
    QString current = Q(name);
    while (taken(current)) {
        // Cut in characters, never inside one.
        const std::u32string chars = current.toStdU32String();
        const std::u32string kept = chars.substr(0, std::min(keep, chars.size()));
        const std::u32string cutOff = chars.size() > keep ? chars.substr(keep) : std::u32string();
        long long counter = 1;
        if (cutOff.size() > 1 && cutOff[0] == U'_' && cutOff[1] >= U'0' && cutOff[1] <= U'9') {
            long long n = 0;
            for (std::size_t i = 1; i < cutOff.size() && i < 16 && cutOff[i] >= U'0' && cutOff[i] <= U'9'; ++i)
                n = n * 10 + (cutOff[i] - U'0');
            counter = n + 1;
        }
        current = QString::fromStdU32String(kept) + "_" + QString::number(counter).rightJustified(3, '0');
    }
    return current.toStdString();
}

void TCreateTableDlg::AddColumnRow(int row, const std::string& name, const std::string& type,
                                   const std::string& defaultText, bool notNull, bool primaryKey, bool autoIncrement) {
    // Loaded marks are shown as they are: no clearing while the row is filled.
    const QSignalBlocker blocker(grdColumns_);
    grdColumns_->insertRow(row);
    SetCellText(grdColumns_, row, colFieldName, name, true);
    SetCellText(grdColumns_, row, colDataType, type, true);
    SetCellText(grdColumns_, row, colDefault, defaultText, true);
    SetRowChecked(grdColumns_, row, notNull, colNotNull);
    SetRowChecked(grdColumns_, row, primaryKey, colPrimaryKey);
    SetRowChecked(grdColumns_, row, autoIncrement, colAutoIncrement);
    for (int c : {colNotNull, colPrimaryKey, colAutoIncrement})
        grdColumns_->item(row, c)->setData(Qt::AccessibleTextRole, grdColumns_->horizontalHeaderItem(c)->text());
    if (viewOnly_) SetRowEditable(grdColumns_, row, false);
}

void TCreateTableDlg::AddIndexRow(int row, const std::string& name, const std::string& columns,
                                  const std::string& type) {
    grdIndexes_->insertRow(row);
    SetCellText(grdIndexes_, row, colIndexName, name, true);
    SetCellText(grdIndexes_, row, colIndexColumns, columns, true);
    SetCellText(grdIndexes_, row, colIndexType, type, true);
    if (viewOnly_) SetRowEditable(grdIndexes_, row, false);
}

void TCreateTableDlg::SetInitialColumns(const TInitialColumns* columns) {
    initialColumns_ = columns;
    grdColumns_->setRowCount(0);
    proposedTypes_.clear();
    if (!initialColumns_) return;
    for (const auto& [column, proposed] : *initialColumns_) {
        const std::string name = UniqueFieldName(creator_ ? creator_->CleanFieldName(column) : Trim(column));
        const std::string type = !proposed.empty() || !creator_ ? proposed : creator_->DefaultType();
        proposedTypes_[name] = type;
        AddColumnRow(grdColumns_->rowCount(), name, type, {}, false, false, false);
    }
    cmbFieldType_->setCurrentIndex(0);
}

void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
    const int schema = cmbSchema_->findText(Q(info.schema));
    if (schema >= 0) cmbSchema_->setCurrentIndex(schema);
    // The table's own name: it is shown, not made anew.
    edtTableName_->setText(Q(info.tableName));
    UpdateTitle();
    grdColumns_->setRowCount(0);
    grdIndexes_->setRowCount(0);
    proposedTypes_.clear();
    for (const auto& column : info.columnNames) {
        const std::string name = UniqueFieldName(creator_ ? creator_->CleanFieldName(column) : column);
        std::string type = info.columnTypes.Value(column);
        if (type.empty() && creator_) type = creator_->DefaultType();
        proposedTypes_[name] = type;
        const std::string key = info.primaryKey.Value(column);
        AddColumnRow(grdColumns_->rowCount(), name, type, info.defaults.Value(column),
                     info.notNull.Value(column) == "-1", !key.empty() && key != "0",
                     info.autoIncrement.Value(column) == "-1");
    }
    for (const auto& [index, columns] : info.indexColumns.Items())
        AddIndexRow(grdIndexes_->rowCount(), index, columns,
                    SameText(info.uniqueness.Value(index), kUniqueIndex) ? kUniqueIndex : kNonUniqueIndex);
    cmbFieldType_->setCurrentIndex(0);
}

void TCreateTableDlg::SetViewOnly(bool viewOnly) {
    viewOnly_ = viewOnly;
    for (QPushButton* b : {btnInsertColumn_, btnDeleteColumn_, btnInsertIndex_, btnDeleteIndex_})
        b->setHidden(viewOnly);
    // Showing a structure: nothing looks as if it could be changed, and the one button closes.
    edtTableName_->setReadOnly(viewOnly);
    edtTableName_->setFrame(!viewOnly);
    QPalette palette = edtTableName_->palette();
    palette.setBrush(QPalette::Base, viewOnly ? palette.brush(QPalette::Window) : QApplication::palette().base());
    edtTableName_->setPalette(palette);
    cmbSchema_->setEnabled(!viewOnly);
    lblFieldType_->setHidden(viewOnly);
    cmbFieldType_->setHidden(viewOnly);
    btnOK_->setText(viewOnly ? "Cl&ose" : "OK");
    btnOK_->setAccessibleName(viewOnly ? "Close" : "OK");
    btnCancel_->setHidden(viewOnly);
    // What is shown is read first; a focused name would show selected.
    if (viewOnly) grdColumns_->setFocus();
    else edtTableName_->setFocus();
    const QAbstractItemView::EditTriggers triggers =
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed;
    for (QTableWidget* grid : {grdColumns_, grdIndexes_}) {
        grid->setEditTriggers(viewOnly ? QAbstractItemView::NoEditTriggers : triggers);
        for (int row = 0; row < grid->rowCount(); ++row) SetRowEditable(grid, row, !viewOnly);
    }
    UpdateTitle();
}

void TCreateTableDlg::SetRowEditable(QTableWidget* grid, int row, bool editable) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* item = grid->item(row, c);
        if (!item) continue;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A mark is a check box; every other cell is text.
        if (editable) flags |= item->data(Qt::CheckStateRole).isValid() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        item->setFlags(flags);
    }
}

void TCreateTableDlg::UpdateTitle() {
    setWindowTitle(viewOnly_ ? "Table Structure - " + edtTableName_->text() : QString("Create Table"));
}

void TCreateTableDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fitted_) return;
    fitted_ = true;
    // At its first showing the window grows until every grid column shows whole (larger fonts).
    // The grids share one page size; the hidden page is not laid out yet, so the shown one measures.
    int missing = 0;
    for (QTableWidget* grid : {grdColumns_, grdIndexes_}) {
        int needed = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) needed += grid->columnWidth(c);
        missing = std::max(missing, needed - grdColumns_->viewport()->width());
    }
    if (missing > 0) resize(width() + missing, height());
}

void TCreateTableDlg::ApplyFieldType(const QString& entry) {
    for (int row = 0; row < grdColumns_->rowCount(); ++row) {
        std::string type = entry.toStdString();
        if (entry == kAutoDetect) {
            const auto found = proposedTypes_.find(TrimmedCell(grdColumns_, row, colFieldName));
            type = found == proposedTypes_.end() ? std::string() : found->second;
        }
        SetCellText(grdColumns_, row, colDataType, type, true);
    }
}

void TCreateTableDlg::OnColumnItemChanged(QTableWidgetItem* item) {
    if (item->column() != colNotNull || item->checkState() == Qt::Checked) return;
    // A key or an auto-increment column cannot take nulls.
    const int row = item->row();
    for (int c : {colPrimaryKey, colAutoIncrement})
        if (QTableWidgetItem* mark = grdColumns_->item(row, c)) mark->setCheckState(Qt::Unchecked);
}

void TCreateTableDlg::InsertColumn() {
    const int row = InsertPosition(grdColumns_);
    AddColumnRow(row, {}, {}, {}, false, false, false);
    grdColumns_->setCurrentCell(row, colFieldName);
    grdColumns_->setFocus();
}

void TCreateTableDlg::DeleteColumn() {
    if (grdColumns_->rowCount() == 0) return;
    const int row = grdColumns_->currentRow();
    if (row < 0) return ShowRefusal(this, "Please select the COLUMN you want to delete.");
    grdColumns_->removeRow(std::min(row, grdColumns_->rowCount() - 1));
}

void TCreateTableDlg::InsertIndex() {
    const int row = InsertPosition(grdIndexes_);
    AddIndexRow(row, {}, {}, kNonUniqueIndex);
    grdIndexes_->setCurrentCell(row, colIndexName);
    grdIndexes_->setFocus();
}

void TCreateTableDlg::DeleteIndex() {
    if (grdIndexes_->rowCount() == 0) return;
    const int row = grdIndexes_->currentRow();
    if (row < 0) return ShowRefusal(this, "Please select the INDEX you want to delete.");
    grdIndexes_->removeRow(std::min(row, grdIndexes_->rowCount() - 1));
}

TTableDesign TCreateTableDlg::DesignFromGrids() const {
    TTableDesign design;
    design.schema = cmbSchema_->currentText().toStdString();
    design.tableName = Trim(GetTableName());
    for (int row = 0; row < grdColumns_->rowCount(); ++row)
        design.columns.push_back({TrimmedCell(grdColumns_, row, colFieldName),
                                  TrimmedCell(grdColumns_, row, colDataType), TrimmedCell(grdColumns_, row, colDefault),
                                  RowChecked(grdColumns_, row, colNotNull), RowChecked(grdColumns_, row, colPrimaryKey),
                                  RowChecked(grdColumns_, row, colAutoIncrement)});
    for (int row = 0; row < grdIndexes_->rowCount(); ++row)
        design.indexes.push_back({TrimmedCell(grdIndexes_, row, colIndexName),
                                  CellText(grdIndexes_, row, colIndexColumns),
                                  TrimmedCell(grdIndexes_, row, colIndexType)});
    return design;
}

TTableInfo TCreateTableDlg::TableInfoFromGrids() const { return DesignFromGrids().ToTableInfo(); }

void TCreateTableDlg::ViewSql() {
    if (!creator_) return;
    info_ = TableInfoFromGrids();
    creator_->SetTableInfo(&info_);
    try {
        creator_->Build();
    } catch (const std::exception& e) {
        return ShowError(this, e.what());
    }
    memSql_->setPlainText(Q(creator_->GetPreview()).remove('\r'));
    stkView_->setCurrentWidget(memSql_);
    btnView_->setText("&View SQL");
}

void TCreateTableDlg::ViewForm() {
    stkView_->setCurrentWidget(pgcTable_);
    btnView_->setText("&View Form");
}

void TCreateTableDlg::Fail(const std::string& message, QTableWidget* grid, int row, int column) {
    ViewForm();
    pgcTable_->setCurrentWidget(grid == grdIndexes_ ? tabIndexes_ : tabColumns_);
    if (row >= 0) grid->setCurrentCell(row, column);
    ShowRefusal(this, message);
    grid->setFocus();
}

bool TCreateTableDlg::CheckInput() {
    const std::optional<TDesignFault> fault = DesignFromGrids().Check(*creator_);
    if (!fault) return true;
    if (fault->part == TDesignPart::dpTableName) {
        ShowRefusal(this, fault->message);
        edtTableName_->setFocus();
        return false;
    }
    QTableWidget* grid = fault->part == TDesignPart::dpIndexes ? grdIndexes_ : grdColumns_;
    if (fault->clearsPrimaryKey) SetRowChecked(grid, fault->row, false, colPrimaryKey);
    int column = 0;
    switch (fault->field) {
        case TDesignField::dfName:
            column = grid == grdIndexes_ ? static_cast<int>(colIndexName) : static_cast<int>(colFieldName);
            break;
        case TDesignField::dfType: column = colDataType; break;
        case TDesignField::dfPrimaryKey: column = colPrimaryKey; break;
        case TDesignField::dfIndexColumns: column = colIndexColumns; break;
    }
    Fail(fault->message, grid, fault->row, column);
    return false;
}

void TCreateTableDlg::CreateTable() {
    info_ = TableInfoFromGrids();
    creator_->SetTableInfo(&info_);
    bool ok = false;
    try {
        ok = creator_->Execute();
    } catch (const std::exception& e) {
        // The database's own words; the design stays for another try.
        return ShowError(this, e.what());
    }
    created_ = ok;
    sqlMessage_->SetMessage(ok ? "Table created." : "Table create failed.", false);
    sqlMessage_->SetSql(creator_->GetPreview());
    sqlMessage_->exec();
    if (ok) accept();
}

void TCreateTableDlg::Ok() {
    if (viewOnly_) return accept();
    if (!creator_ || !CheckInput()) return;
    CreateTable();
}

}  // namespace mt::ui
