/*
 * Drives the dialog in which a table's columns and indexes are laid out in two grids, shown as
 * SQL, and created through a TTableCreator; in view-only mode it displays an existing structure.
 * Values enter through SetInitialColumns or LoadTableInfo, and both read creator_ for name
 * cleaning and default types, so SetCreator has to come before them to have that effect. From then
 * on the grids hold the design: DesignFromGrids reads them back for the SQL view, for the check
 * and for the creation. The creator works on a pointer to info_, which is refilled from the grids
 * before each build or execution. proposedTypes_ remembers each loaded column's type under its
 * grid name, so that "Auto Detect" can bring it back.
 */
#include "ui/main/UCreateTableDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "base/UStrUtils.h"
#include "db/UTableCreator.h"
#include "db/UTableDesign.h"
#include "ui/main/USqlMessageForm.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UMessages.h"
#include "ui_UCreateTableDlg.h"

namespace mt::ui {

namespace {

// Both the caption shown in the list and the value ApplyFieldType compares with, so the two uses
// have to share this constant.
const char* const kAutoDetect = "Auto Detect";

// A cell edited through a list: the data types (typing allowed, as loaded types need not be in
// the list) or the index types (a choice only).
class TListDelegate : public QStyledItemDelegate {
public:
    TListDelegate(bool editable, const QString& accessibleName, QObject* parent)
        : QStyledItemDelegate(parent), editable_(editable), accessibleName_(accessibleName) {}
    // The list is copied into each editor as it opens, so new items show from the next edit on.
    void SetItems(const QStringList& items) { items_ = items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(editable_);
        combo->addItems(items_);
        combo->setAccessibleName(accessibleName_);
        // A choice from the list is taken at once, without leaving the cell first.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // createEditor is const while the signal commitData is not, hence the cast.
            auto* self = const_cast<TListDelegate*>(this);
            emit self->commitData(combo);
        });
        return combo;
    }
    // The match ignores case, so a cell holding "varchar" selects an entry "VARCHAR", and
    // committing then writes the list's spelling. Text without a match is kept as typed in an
    // editable list; in a choice-only list the combo stays on its first entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        const int at = combo->findText(text, Qt::MatchFixedString);
        if (at >= 0) combo->setCurrentIndex(at);
        else if (editable_) combo->setCurrentText(text);
    }
    // Takes the text rather than the index, so a type typed by hand is stored even when the list
    // does not have it.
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

// Where a new row goes: after the selected row, or first when none is; a selection past the end is the last row.
int InsertPosition(const QTableWidget* grid) {
    const int row = grid->currentRow();
    if (grid->rowCount() == 0 || row < 0) return 0;
    // With three rows and row 1 current this gives 2; with the last row current it gives 3, which
    // appends.
    return std::min(row, grid->rowCount() - 1) + 1;
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<::Ui::CreateTableDlg>()) {
    sqlMessage_ = new TSqlMessageForm(this);
    // Creates the widgets that SetUpControls connects and sizes, so it has to run first.
    ui_->setupUi(this);
    SetUpControls();
}

// Defined here, where the generated form class is complete, as ui_ needs that to delete it.
TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::SetUpControls() {
    // The activated signal comes from a user's choice, not from code. Setting the index to 0 after
    // loading columns therefore does not overwrite their types.
    connect(ui_->cmbFieldType, &QComboBox::activated, this,
            [this](int at) { ApplyFieldType(ui_->cmbFieldType->itemText(at)); });

    for (QTableWidget* grid : {ui_->grdColumns, ui_->grdIndexes})
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    QTableWidget* columns = ui_->grdColumns;
    // The type list stays empty until SetCreator fills it. The view does not take ownership of a
    // delegate, so the grid is given as its parent to delete it.
    columns->setItemDelegateForColumn(colDataType, new TListDelegate(true, "Data Type", columns));
    columns->setColumnWidth(colFieldName, 150);
    columns->setColumnWidth(colDataType, 130);
    columns->setColumnWidth(colDefault, 90);
    // Each mark column as wide as its own caption.
    for (int c : {colNotNull, colPrimaryKey, colAutoIncrement})
        columns->setColumnWidth(
            c, columns->horizontalHeader()->fontMetrics().horizontalAdvance(columns->horizontalHeaderItem(c)->text()) +
                   24);
    // This signal also comes for changes made by code, which is why AddColumnRow blocks it while
    // filling a row.
    connect(columns, &QTableWidget::itemChanged, this, &TCreateTableDlg::OnColumnItemChanged);
    connect(ui_->btnInsertColumn, &QPushButton::clicked, this, &TCreateTableDlg::InsertColumn);
    connect(ui_->btnDeleteColumn, &QPushButton::clicked, this, &TCreateTableDlg::DeleteColumn);

    QTableWidget* indexes = ui_->grdIndexes;
    auto* indexTypeDelegate = new TListDelegate(false, "Index Type", indexes);
    // The same two constants are written to the cells by InsertIndex and LoadTableInfo, so an
    // editor finds its cell's text in the list.
    indexTypeDelegate->SetItems({kUniqueIndex, kNonUniqueIndex});
    indexes->setItemDelegateForColumn(colIndexType, indexTypeDelegate);
    indexes->setColumnWidth(colIndexName, 190);
    indexes->setColumnWidth(colIndexColumns, 260);
    indexes->setColumnWidth(colIndexType, 120);
    // The index buttons carry the column buttons' captions: one page shows at a time, so the
    // mnemonics do not clash.
    connect(ui_->btnInsertIndex, &QPushButton::clicked, this, &TCreateTableDlg::InsertIndex);
    connect(ui_->btnDeleteIndex, &QPushButton::clicked, this, &TCreateTableDlg::DeleteIndex);

    ui_->memViewSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // setMenu does not take ownership, so the button is made the menu's parent.
    auto* viewMenu = new QMenu(ui_->btnView);
    viewMenu->setObjectName("mnuView");
    QAction* actViewSql = viewMenu->addAction("View &SQL", this, &TCreateTableDlg::ViewSql);
    actViewSql->setObjectName("actViewSql");
    QAction* actViewForm = viewMenu->addAction("View &Form", this, &TCreateTableDlg::ViewForm);
    actViewForm->setObjectName("actViewForm");
    ui_->btnView->setMenu(viewMenu);
    // The button itself switches to the other view; its caption names the one shown.
    connect(ui_->btnView, &QToolButton::clicked, this, [this] {
        if (ui_->stkView->currentWidget() == ui_->memViewSql) ViewForm();
        else ViewSql();
    });

    connect(ui_->btnOK, &QPushButton::clicked, this, &TCreateTableDlg::Ok);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui_->edtTableName->setFocus();
}

// Fits the dialog to what the creator's database type offers: type lists, optional mark and
// default columns, and the index page. A null creator is stored but leaves the controls as they
// were. Hidden columns keep their cells, and DesignFromGrids still reads them.
void TCreateTableDlg::SetCreator(TTableCreator* creator) {
    creator_ = creator;
    if (!creator_) return;
    QStringList types;
    for (const auto& t : creator_->DataTypes()) types << Q(t);
    // The cast relies on SetUpControls having put a TListDelegate on this column.
    static_cast<TListDelegate*>(ui_->grdColumns->itemDelegateForColumn(colDataType))->SetItems(types);
    ui_->grdColumns->setColumnHidden(colAutoIncrement, !creator_->HasAutoIncrement());
    ui_->grdColumns->setColumnHidden(colDefault, !creator_->HasDefaultValue());
    ui_->grdColumns->setColumnHidden(colNotNull, !creator_->HasNotNull());
    ui_->pgcTable->setTabVisible(ui_->pgcTable->indexOf(ui_->tabIndexes), creator_->HasIndexes());
    // Emptied first, so that setting another creator replaces the choices. "Auto Detect" has to be
    // entry 0, because the loading methods select it by that index.
    ui_->cmbFieldType->clear();
    ui_->cmbFieldType->addItem(kAutoDetect);
    for (const auto& choice : creator_->TypeChoices()) ui_->cmbFieldType->addItem(Q(choice));
}

// Without a dictionary, or with one that has no schemas, the list is hidden and left empty, so the
// design's schema comes out empty as well.
void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    dictionary_ = dictionary;
    const bool schemas = dictionary_ && dictionary_->SupportsSchemas();
    ui_->lblSchema->setVisible(schemas);
    ui_->cmbSchema->setVisible(schemas);
    ui_->cmbSchema->clear();
    if (!schemas) return;
    for (const auto& name : dictionary_->GetSchemaNames()) ui_->cmbSchema->addItem(Q(name));
    std::string schema = dictionary_->CurrentSchema();
    if (schema.empty()) schema = dictionary_->GetDefaultSchema();
    // If neither the current nor the default schema is in the list, the combo stays on its first
    // entry.
    const int at = ui_->cmbSchema->findText(Q(schema));
    if (at >= 0) ui_->cmbSchema->setCurrentIndex(at);
}

// The creator's naming rules apply when one is set; without it the name is merely trimmed.
void TCreateTableDlg::SetTableName(const std::string& text) {
    ui_->edtTableName->setText(Q(creator_ ? creator_->CleanTableName(text) : Trim(text)));
}

std::string TCreateTableDlg::GetTableName() const { return ui_->edtTableName->text().toStdString(); }

// Returns the name unchanged unless a row in the grid already has it, ignoring case; otherwise
// numbers are appended until it is free. With no row named so far, "ID" stays "ID"; a second "id"
// becomes "id_001". Just the rows present count, so callers must add each row before asking for
// the next name.
std::string TCreateTableDlg::UniqueFieldName(const std::string& name) const {
    const auto taken = [this](const QString& candidate) {
        for (int row = 0; row < ui_->grdColumns->rowCount(); ++row)
            if (Q(CellText(ui_->grdColumns, row, colFieldName)).compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Leaves four characters for an underscore and three digits: a maximum of 30 keeps 26. At
    // least one character is kept, even for a maximum of four or less.
    const std::size_t keep =
        static_cast<std::size_t>(std::max(1, (creator_ ? creator_->MaxFieldNameLength() : 255) - 4));
    QString current = Q(name);
    while (taken(current)) {
        // Cut in characters, never inside one.
        const std::u32string chars = current.toStdU32String();
        const std::u32string kept = chars.substr(0, std::min(keep, chars.size()));
        // What lies beyond the kept part may be a number from an earlier round. With keep at 4, a
        // taken "NAME" becomes "NAME_001"; if that is taken too, the cut-off "_001" is read as 1
        // and the next try is "NAME_002". A name no longer than keep has no cut-off and starts at
        // 001.
        const std::u32string cutOff = chars.size() > keep ? chars.substr(keep) : std::u32string();
        long long counter = 1;
        if (cutOff.size() > 1 && cutOff[0] == U'_' && cutOff[1] >= U'0' && cutOff[1] <= U'9') {
            // Reading at most 15 digits keeps n well within long long, however long the digits
            // run.
            long long n = 0;
            for (std::size_t i = 1; i < cutOff.size() && i < 16 && cutOff[i] >= U'0' && cutOff[i] <= U'9'; ++i)
                n = n * 10 + (cutOff[i] - U'0');
            counter = n + 1;
        }
        // Pads to three digits, so 2 gives "_002"; larger numbers are not cut.
        current = QString::fromStdU32String(kept) + "_" + QString::number(counter).rightJustified(3, '0');
    }
    return current.toStdString();
}

void TCreateTableDlg::AddColumnRow(int row, const std::string& name, const std::string& type,
                                   const std::string& defaultText, bool notNull, bool primaryKey, bool autoIncrement) {
    // Loaded marks are shown as they are: no clearing while the row is filled.
    const QSignalBlocker blocker(ui_->grdColumns);
    ui_->grdColumns->insertRow(row);
    SetCellText(ui_->grdColumns, row, colFieldName, name, true);
    SetCellText(ui_->grdColumns, row, colDataType, type, true);
    SetCellText(ui_->grdColumns, row, colDefault, defaultText, true);
    SetRowChecked(ui_->grdColumns, row, notNull, colNotNull);
    SetRowChecked(ui_->grdColumns, row, primaryKey, colPrimaryKey);
    SetRowChecked(ui_->grdColumns, row, autoIncrement, colAutoIncrement);
    // Setting this role counts as a change of the item. With signals on, an unchecked not-null
    // cell would make OnColumnItemChanged clear the key and auto-increment marks set just above.
    for (int c : {colNotNull, colPrimaryKey, colAutoIncrement})
        ui_->grdColumns->item(row, c)->setData(Qt::AccessibleTextRole,
                                               ui_->grdColumns->horizontalHeaderItem(c)->text());
    // Rows added after SetViewOnly are locked here, and those added before it are locked there, so
    // the two may come in either order.
    if (viewOnly_) SetRowEditable(ui_->grdColumns, row, false);
}

// Signals need no blocking here, as the index grid has no itemChanged handler.
void TCreateTableDlg::AddIndexRow(int row, const std::string& name, const std::string& columns,
                                  const std::string& type) {
    ui_->grdIndexes->insertRow(row);
    SetCellText(ui_->grdIndexes, row, colIndexName, name, true);
    SetCellText(ui_->grdIndexes, row, colIndexColumns, columns, true);
    SetCellText(ui_->grdIndexes, row, colIndexType, type, true);
    if (viewOnly_) SetRowEditable(ui_->grdIndexes, row, false);
}

// Replaces all column rows by the given ones; null just empties the grid. The pointer itself is
// kept, not a copy of the list.
void TCreateTableDlg::SetInitialColumns(const TInitialColumns* columns) {
    initialColumns_ = columns;
    ui_->grdColumns->setRowCount(0);
    proposedTypes_.clear();
    if (!initialColumns_) return;
    for (const auto& [column, proposed] : *initialColumns_) {
        // Cleaning comes before the uniqueness test, since two different source names may become
        // the same once cleaned.
        const std::string name = UniqueFieldName(creator_ ? creator_->CleanFieldName(column) : Trim(column));
        // A proposed type wins; the creator's default fills in for an empty one. Without a creator
        // an empty proposal stays empty.
        const std::string type = !proposed.empty() || !creator_ ? proposed : creator_->DefaultType();
        // Stored under the final name, the one ApplyFieldType will find in the grid, not under the
        // source name.
        proposedTypes_[name] = type;
        AddColumnRow(ui_->grdColumns->rowCount(), name, type, {}, false, false, false);
    }
    ui_->cmbFieldType->setCurrentIndex(0);
}

// Fills the dialog from an existing table, replacing all rows of both grids. A schema missing from
// the list leaves the selection as it was.
void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
    const int schema = ui_->cmbSchema->findText(Q(info.schema));
    if (schema >= 0) ui_->cmbSchema->setCurrentIndex(schema);
    // The table's own name: it is shown, not made anew.
    ui_->edtTableName->setText(Q(info.tableName));
    UpdateTitle();
    ui_->grdColumns->setRowCount(0);
    ui_->grdIndexes->setRowCount(0);
    proposedTypes_.clear();
    for (const auto& column : info.columnNames) {
        const std::string name = UniqueFieldName(creator_ ? creator_->CleanFieldName(column) : column);
        // The properties are looked up by the table's own column name, as the name in the grid may
        // have been changed by cleaning or numbering.
        std::string type = info.columnTypes.Value(column);
        if (type.empty() && creator_) type = creator_->DefaultType();
        proposedTypes_[name] = type;
        // Any value except empty and "0" marks a key column, so "1" and "2" both do, while the
        // not-null and auto-increment marks require exactly "-1".
        const std::string key = info.primaryKey.Value(column);
        AddColumnRow(ui_->grdColumns->rowCount(), name, type, info.defaults.Value(column),
                     info.notNull.Value(column) == "-1", !key.empty() && key != "0",
                     info.autoIncrement.Value(column) == "-1");
    }
    // Any uniqueness that does not match kUniqueIndex is shown as kNonUniqueIndex, so the cell
    // holds one of the two texts its list offers.
    for (const auto& [index, columns] : info.indexColumns.Items())
        AddIndexRow(ui_->grdIndexes->rowCount(), index, columns,
                    SameText(info.uniqueness.Value(index), kUniqueIndex) ? kUniqueIndex : kNonUniqueIndex);
    ui_->cmbFieldType->setCurrentIndex(0);
}

// Switches both ways: each setting is derived from the flag, so passing false brings the editing
// state back. Rows already in the grids are changed here, and viewOnly_ takes care of those added
// later.
void TCreateTableDlg::SetViewOnly(bool viewOnly) {
    viewOnly_ = viewOnly;
    for (QPushButton* b : {ui_->btnInsertColumn, ui_->btnDeleteColumn, ui_->btnInsertIndex, ui_->btnDeleteIndex})
        b->setHidden(viewOnly);
    // Showing a structure: nothing looks as if it could be changed, and the one button closes.
    ui_->edtTableName->setReadOnly(viewOnly);
    ui_->edtTableName->setFrame(!viewOnly);
    QPalette palette = ui_->edtTableName->palette();
    // The way back takes the base colour from the application's palette, since the field's own was
    // overwritten by the window colour.
    palette.setBrush(QPalette::Base, viewOnly ? palette.brush(QPalette::Window) : QApplication::palette().base());
    ui_->edtTableName->setPalette(palette);
    ui_->cmbSchema->setEnabled(!viewOnly);
    ui_->lblFieldType->setHidden(viewOnly);
    ui_->cmbFieldType->setHidden(viewOnly);
    ui_->btnOK->setText(viewOnly ? "Cl&ose" : "OK");
    ui_->btnOK->setAccessibleName(viewOnly ? "Close" : "OK");
    ui_->btnCancel->setHidden(viewOnly);
    // What is shown is read first; a focused name would show selected.
    if (viewOnly) ui_->grdColumns->setFocus();
    else ui_->edtTableName->setFocus();
    const QAbstractItemView::EditTriggers triggers =
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed;
    for (QTableWidget* grid : {ui_->grdColumns, ui_->grdIndexes}) {
        grid->setEditTriggers(viewOnly ? QAbstractItemView::NoEditTriggers : triggers);
        for (int row = 0; row < grid->rowCount(); ++row) SetRowEditable(grid, row, !viewOnly);
    }
    UpdateTitle();
}

// Replaces the item's flags as a whole. Locked cells stay enabled and selectable, so a shown
// structure can still be moved through; cells without an item are skipped.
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

// Reads both viewOnly_ and the name field, so it is called after either of them is set by
// SetViewOnly or LoadTableInfo.
void TCreateTableDlg::UpdateTitle() {
    setWindowTitle(viewOnly_ ? "Table Structure - " + ui_->edtTableName->text() : QString("Create Table"));
}

void TCreateTableDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later showings keep the size the window has by then.
    if (fitted_) return;
    fitted_ = true;
    // At its first showing the window grows until every grid column shows whole (larger fonts).
    // The grids share one page size; the hidden page is not laid out yet, so the shown one measures.
    int missing = 0;
    for (QTableWidget* grid : {ui_->grdColumns, ui_->grdIndexes}) {
        int needed = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) needed += grid->columnWidth(c);
        // With columns 700 wide in a viewport of 620, 80 is missing and the window is widened by
        // that much. A negative difference leaves missing at 0, so the window is not shrunk.
        missing = std::max(missing, needed - ui_->grdColumns->viewport()->width());
    }
    if (missing > 0) resize(width() + missing, height());
}

// Writes the chosen type into every column row, replacing types set by hand. For "Auto Detect"
// each row gets the type remembered under its present name; a row that was inserted or renamed has
// none, and its type becomes empty.
void TCreateTableDlg::ApplyFieldType(const QString& entry) {
    for (int row = 0; row < ui_->grdColumns->rowCount(); ++row) {
        std::string type = entry.toStdString();
        if (entry == kAutoDetect) {
            const auto found = proposedTypes_.find(TrimmedCell(ui_->grdColumns, row, colFieldName));
            type = found == proposedTypes_.end() ? std::string() : found->second;
        }
        SetCellText(ui_->grdColumns, row, colDataType, type, true);
    }
}

void TCreateTableDlg::OnColumnItemChanged(QTableWidgetItem* item) {
    // Reacts to a cleared not-null mark and nothing else. Unchecking the other two marks below
    // raises this signal again, but for their own columns, so those calls return here.
    if (item->column() != colNotNull || item->checkState() == Qt::Checked) return;
    // A key or an auto-increment column cannot take nulls.
    const int row = item->row();
    for (int c : {colPrimaryKey, colAutoIncrement})
        if (QTableWidgetItem* mark = ui_->grdColumns->item(row, c)) mark->setCheckState(Qt::Unchecked);
}

// The new row starts without a name or type and becomes the current one, so inserting again goes
// below it.
void TCreateTableDlg::InsertColumn() {
    const int row = InsertPosition(ui_->grdColumns);
    AddColumnRow(row, {}, {}, {}, false, false, false);
    ui_->grdColumns->setCurrentCell(row, colFieldName);
    ui_->grdColumns->setFocus();
}

void TCreateTableDlg::DeleteColumn() {
    if (ui_->grdColumns->rowCount() == 0) return;
    const int row = ui_->grdColumns->currentRow();
    if (row < 0) return ShowRefusal(this, "Please select the COLUMN you want to delete.");
    // The current row is limited to the last one, matching what InsertPosition does.
    ui_->grdColumns->removeRow(std::min(row, ui_->grdColumns->rowCount() - 1));
}

void TCreateTableDlg::InsertIndex() {
    const int row = InsertPosition(ui_->grdIndexes);
    // Starts as non-unique, so the type cell holds a valid choice even if it is not edited.
    AddIndexRow(row, {}, {}, kNonUniqueIndex);
    ui_->grdIndexes->setCurrentCell(row, colIndexName);
    ui_->grdIndexes->setFocus();
}

void TCreateTableDlg::DeleteIndex() {
    if (ui_->grdIndexes->rowCount() == 0) return;
    const int row = ui_->grdIndexes->currentRow();
    if (row < 0) return ShowRefusal(this, "Please select the INDEX you want to delete.");
    ui_->grdIndexes->removeRow(std::min(row, ui_->grdIndexes->rowCount() - 1));
}

// Takes one entry per grid row in grid order, blank rows included. CheckInput uses a fault's row
// number directly as a grid row, so skipping rows here would make it point at the wrong one.
TTableDesign TCreateTableDlg::DesignFromGrids() const {
    TTableDesign design;
    design.schema = ui_->cmbSchema->currentText().toStdString();
    design.tableName = Trim(GetTableName());
    for (int row = 0; row < ui_->grdColumns->rowCount(); ++row)
        design.columns.push_back(
            {TrimmedCell(ui_->grdColumns, row, colFieldName), TrimmedCell(ui_->grdColumns, row, colDataType),
             TrimmedCell(ui_->grdColumns, row, colDefault), RowChecked(ui_->grdColumns, row, colNotNull),
             RowChecked(ui_->grdColumns, row, colPrimaryKey), RowChecked(ui_->grdColumns, row, colAutoIncrement)});
    for (int row = 0; row < ui_->grdIndexes->rowCount(); ++row)
        design.indexes.push_back({TrimmedCell(ui_->grdIndexes, row, colIndexName),
                                  CellText(ui_->grdIndexes, row, colIndexColumns),
                                  TrimmedCell(ui_->grdIndexes, row, colIndexType)});
    return design;
}

TTableInfo TCreateTableDlg::TableInfoFromGrids() const { return DesignFromGrids().ToTableInfo(); }

// Builds the SQL from the present grids without CheckInput, so an unfinished design can be viewed
// as far as the creator accepts it. If building raises, the error is shown and the view is not
// switched.
void TCreateTableDlg::ViewSql() {
    if (!creator_) return;
    // Held in a member because the creator is given a pointer to it, which has to stay valid after
    // this method returns.
    info_ = TableInfoFromGrids();
    creator_->SetTableInfo(&info_);
    try {
        creator_->Build();
    } catch (const std::exception& e) {
        return ShowError(this, e.what());
    }
    ui_->memViewSql->setPlainText(Q(creator_->GetPreview()).remove('\r'));
    ui_->stkView->setCurrentWidget(ui_->memViewSql);
    ui_->btnView->setText("&View SQL");
}

void TCreateTableDlg::ViewForm() {
    ui_->stkView->setCurrentWidget(ui_->pgcTable);
    ui_->btnView->setText("&View Form");
}

// Brings the faulty cell into view before the message: first the form, as the SQL may be showing,
// then the right page, then the cell. A negative row leaves the current cell alone.
void TCreateTableDlg::Fail(const std::string& message, QTableWidget* grid, int row, int column) {
    ViewForm();
    ui_->pgcTable->setCurrentWidget(grid == ui_->grdIndexes ? ui_->tabIndexes : ui_->tabColumns);
    if (row >= 0) grid->setCurrentCell(row, column);
    ShowRefusal(this, message);
    grid->setFocus();
}

// Needs a creator, which Ok makes sure of before calling. Shows the first fault reported and
// returns false, or returns true when there is none.
bool TCreateTableDlg::CheckInput() {
    const std::optional<TDesignFault> fault = DesignFromGrids().Check(*creator_);
    if (!fault) return true;
    // The name field belongs to neither grid, so this fault is handled without Fail.
    if (fault->part == TDesignPart::dpTableName) {
        ShowRefusal(this, fault->message);
        ui_->edtTableName->setFocus();
        return false;
    }
    QTableWidget* grid = fault->part == TDesignPart::dpIndexes ? ui_->grdIndexes : ui_->grdColumns;
    // The key mark is taken off before the message appears, so the grid already shows the
    // corrected state behind it.
    if (fault->clearsPrimaryKey) SetRowChecked(grid, fault->row, false, colPrimaryKey);
    int column = 0;
    switch (fault->field) {
        case TDesignField::dfName:
            column = grid == ui_->grdIndexes ? static_cast<int>(colIndexName) : static_cast<int>(colFieldName);
            break;
        case TDesignField::dfType: column = colDataType; break;
        case TDesignField::dfPrimaryKey: column = colPrimaryKey; break;
        case TDesignField::dfIndexColumns: column = colIndexColumns; break;
    }
    Fail(fault->message, grid, fault->row, column);
    return false;
}

// Ends in one of three ways. An exception shows the error and leaves the dialog open; a false
// result shows the failure with its SQL, also leaving it open; success shows the SQL and then
// closes the dialog as accepted. Like CheckInput, it needs a creator.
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
    // Comes before the creator test, so a shown structure can be closed without one. created_ is
    // not touched on this path.
    if (viewOnly_) return accept();
    if (!creator_ || !CheckInput()) return;
    CreateTable();
}

}  // namespace mt::ui
