/*
 * Runs two mapping grids: source columns to destination fields, and the list of chosen tables.
 * FillRows builds the field grid with one row per source column and guesses names, numeric ticks
 * and, for files, date formats from sample rows; UpdateView lays the stored options over those
 * guesses, and UpdateOptions rebuilds the options from the checked rows. A field row's number is
 * its source column index, so the rows must stay in source order. The item map has no options of
 * its own and edits the item list of the source set. Programmatic fills block the grid's signals,
 * because itemChanged is taken as an edit.
 */
#include "ui/wizard/UFieldMapController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>

#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDateFormatParser.h"
#include "engine/USourceOptions.h"
#include "session/UFileDestOptions.h"
#include "session/USourceSetOptions.h"
#include "ui/wizard/UFieldMapUIPackage.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UItemMapUIPackage.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

namespace {

// Grid column positions. Some grids end before fcNumeric, so code tests columnCount() > fcNumeric
// before using it.
enum TFieldColumn { fcInclude, fcSource, fcDest, fcDateFormat, fcNullIf, fcNumeric };

// The whole text is a floating-point number, whatever the locale.
bool IsNumberText(const std::string& text) {
    // Accepts an optional sign, digits with at most one point, and an optional exponent: "-1.5e3",
    // ".5" and "5." pass. "1e" fails for lack of exponent digits, "." for lack of digits, and
    // "1,5" or " 5" because a character is left over or out of place.
    if (text.empty()) return false;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponent = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, exponent = true;
        if (!exponent) return false;
    }
    return i == text.size();
}

// True when the column has at least one value and each value is a number. Short rows, empty cells
// and "N/A" are skipped: "12", "" and "3.5" give true, "12" and "x" give false, and a column with
// nothing but blanks gives false.
bool ColumnLooksNumeric(const TSourceOptions& source, int column) {
    bool any = false;
    for (const auto& row : source.SampleRows()) {
        if (column >= static_cast<int>(row.size())) continue;
        const std::string& v = row[column];
        if (v.empty() || SameText(v, "N/A")) continue;
        if (!IsNumberText(v)) return false;
        any = true;
    }
    return any;
}

// Replaces the separators of qualified names and paths: "db.orders:id" becomes "db_orders_id".
std::string DestNameOf(const std::string& sourceName) {
    std::string name = sourceName;
    for (char& c : name)
        if (c == '.' || c == ':' || c == '\\') c = '_';
    return name;
}

}  // namespace

TFieldMapView::TFieldMapView(TFieldMapUIPackage& package) : package_(package) {
    QTableWidget* grid = package.grdFields;
    WatchEvent(grid);
    // Qt raises itemChanged for changes made by code as well, which is why the fill methods hold a
    // QSignalBlocker on the grid.
    connect(grid, &QTableWidget::itemChanged, this, [this, grid] { DoChange(grid); });
    connect(package.btnSelectAll, &QPushButton::clicked, this, [this] {
        SetAllRowsChecked(package_.grdFields, true);
        DoChange(package_.btnSelectAll);
    });
    connect(package.btnSelectNone, &QPushButton::clicked, this, [this] {
        SetAllRowsChecked(package_.grdFields, false);
        DoChange(package_.btnSelectNone);
    });
    // The check box is optional; a form without it keeps the grid and its buttons visible.
    if (QCheckBox* map = package.cbMapColumns) {
        WatchEvent(map);
        auto showGrid = [this, map] {
            for (QWidget* w : {static_cast<QWidget*>(package_.grdFields), static_cast<QWidget*>(package_.btnSelectAll),
                               static_cast<QWidget*>(package_.btnSelectNone)})
                w->setVisible(map->isChecked());
        };
        // Applies the starting state, since toggled fires on a change and not for the state the
        // box already has.
        showGrid();
        connect(map, &QCheckBox::toggled, this, [this, map, showGrid] {
            showGrid();
            DoChange(map);
        });
    }
}

// With column mapping switched off the grid is not used, so nothing in it can be refused.
// Otherwise the checked rows alone are tested.
bool TFieldMapView::Validate() {
    if (package_.cbMapColumns && !package_.cbMapColumns->isChecked()) return true;
    QTableWidget* grid = package_.grdFields;
    std::vector<int> checked;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (RowChecked(grid, row)) checked.push_back(row);
    if (checked.empty()) return Refuse(grid, "please select table fields.");
    if (!allowEmptyNames)
        for (int row : checked)
            if (CellText(grid, row, fcDest).empty()) {
                grid->selectRow(row);
                // Rows count from 0 but messages from 1, so row 2 is reported as field #3.
                return Refuse(grid, "please config field #" + std::to_string(row + 1));
            }
    // Compares each pair of checked rows by exact text. If rows 0 and 2 are both "id", the pair
    // (0, 2) comes first: row 2 is selected and the message names field #3 as the same as field
    // #1.
    for (int i : checked)
        for (int j : checked)
            if (i != j && CellText(grid, i, fcDest) == CellText(grid, j, fcDest)) {
                grid->selectRow(j);
                return Refuse(grid, "field #" + std::to_string(j + 1) + " should not same as field #" +
                                        std::to_string(i + 1) + " please change it.");
            }
    return true;
}

// Rebuilds the grid from the source's column names with each row included, discarding edits; it
// does nothing until both the view and the source are there.
void TFieldMapController::FillRows() {
    if (!View() || !source_) return;
    QTableWidget* grid = MapView()->Package().grdFields;
    const QSignalBlocker blocker(grid);
    const auto& names = source_->originNames;
    // Going through zero rows drops the old items, so no cell of an earlier source survives.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(names.size()));
    const bool numericColumn = grid->columnCount() > fcNumeric;
    for (int row = 0; row < grid->rowCount(); ++row) {
        SetRowChecked(grid, row, true);
        SetCellText(grid, row, fcSource, names[row]);
        SetCellText(grid, row, fcDest, DestNameOf(names[row]), true);
        SetCellText(grid, row, fcDateFormat, {}, true);
        SetCellText(grid, row, fcNullIf, "NULL", true);
        if (numericColumn) SetRowChecked(grid, row, ColumnLooksNumeric(*source_, row), fcNumeric);
    }
    grid->resizeColumnsToContents();
}

namespace {

// The "Date Format" cells: a drop-down of the formats the parser knows, "Not A Date" first.
class TDateFormatDelegate : public QStyledItemDelegate {
public:
    // The first format must be the "Not A Date" entry, because setModelData compares with the
    // front of the list to recognise it; the list therefore may not be empty.
    TDateFormatDelegate(QStringList formats, QObject* parent)
        : QStyledItemDelegate(parent), formats_(std::move(formats)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->addItems(formats_);
        combo->setAccessibleName("Date Format");
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // Text that the list lacks gives -1 and selects the first entry, which is how a cell
        // without a format opens.
        const int at = combo->findText(index.data().toString());
        combo->setCurrentIndex(at >= 0 ? at : 0);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        // "Not A Date" is stored as no format.
        model->setData(index, text == formats_.front() ? QString() : text);
    }

private:
    QStringList formats_;
};

}  // namespace

// The matcher is built from the parser's raw pointer, so parser_ has to be declared ahead of
// matcher_: members are initialised in declaration order.
TFileColumnMapController::TFileColumnMapController()
    : parser_(CreateDateFormatParser("")), matcher_(std::make_unique<TFileDateFormatMatcher>(parser_.get())) {}

TFileColumnMapController::~TFileColumnMapController() = default;

void TFileColumnMapController::InitUI() {
    auto view = std::make_unique<TFieldMapView>(PackageAs<TFieldMapUIPackage>());
    // Lets Validate pass a checked row whose destination name is empty.
    view->allowEmptyNames = true;
    QStringList formats{"Not A Date"};
    for (const std::string& f : matcher_->GetFormatChoices()) formats << QString::fromStdString(f);
    QTableWidget* grid = view->Package().grdFields;
    // The grid is the delegate's parent and so deletes it; setItemDelegateForColumn does not take
    // ownership.
    grid->setItemDelegateForColumn(fcDateFormat, new TDateFormatDelegate(formats, grid));
    SetView(std::move(view));
}

std::string TFileColumnMapController::DetectDateFormat(int column) const {
    if (!source_) return {};
    const std::string format = matcher_->DetectColumnFormat(static_cast<std::size_t>(column), source_->SampleRows());
    // Both formats are six bare digits, so a plain number such as 202401 fits them too; such a
    // column is left without a date format.
    return format == "yyyymm" || format == "yymmdd" ? std::string() : format;
}

// The base fill leaves the date format cells empty, and this adds the detected ones. The base's
// blocker has ended by then, so a second one is needed, and the columns are sized again for the
// new text.
void TFileColumnMapController::FillRows() {
    TFieldMapController::FillRows();
    if (!View()) return;
    QTableWidget* grid = MapView()->Package().grdFields;
    const QSignalBlocker blocker(grid);
    for (int row = 0; row < grid->rowCount(); ++row) SetCellText(grid, row, fcDateFormat, DetectDateFormat(row), true);
    grid->resizeColumnsToContents();
}

// Writes the date format cells alone, detected again from the samples; ticks, names and null texts
// keep their edits.
void TFileColumnMapController::DestChanged() {
    if (!View()) return;
    QTableWidget* grid = MapView()->Package().grdFields;
    const QSignalBlocker blocker(grid);
    for (int row = 0; row < grid->rowCount(); ++row) SetCellText(grid, row, fcDateFormat, DetectDateFormat(row), true);
}

// Fills the defaults first, then overlays the stored mapping, so a selected row without a stored
// destination column keeps its guesses.
void TFileColumnMapController::UpdateView() {
    if (!source_) return;
    auto& package = MapView()->Package();
    if (package.cbMapColumns) package.cbMapColumns->setChecked(source_->mapColumns);
    if (package.cbMapColumns && !package.cbMapColumns->isChecked()) return;
    FillRows();
    QTableWidget* grid = package.grdFields;
    auto* dest = AsOptional<TFileDestOptions>(dest_, "TDestOptions");
    // An empty selection stands for all columns.
    const bool hasSelection = !source_->selectedNames.empty();
    // Counts selected rows, since the destination names are stored for those alone. With columns
    // A, B, C, selection A, C and names x, y: A takes x, B is unticked and blanked without
    // advancing n, and C takes y.
    std::size_t n = 0;
    const QSignalBlocker blocker(grid);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const std::string name = CellText(grid, row, fcSource);
        const bool selected = !hasSelection || std::find(source_->selectedNames.begin(), source_->selectedNames.end(),
                                                         name) != source_->selectedNames.end();
        if (!selected) {
            SetRowChecked(grid, row, false);
            SetCellText(grid, row, fcDest, {}, true);
            continue;
        }
        SetRowChecked(grid, row, true);
        if (dest && n < dest->columnNames.size()) {
            const std::string& destName = dest->columnNames[n];
            SetCellText(grid, row, fcDest, destName, true);
            // Date formats, null texts and numeric marks are looked up by destination name, not by
            // position.
            SetCellText(grid, row, fcDateFormat, dest->dateFormats.Value(destName), true);
            SetCellText(grid, row, fcNullIf, dest->nullTexts.Value(destName), true);
            if (grid->columnCount() > fcNumeric)
                SetRowChecked(grid, row,
                              std::find(dest->numericColumns.begin(), dest->numericColumns.end(), destName) !=
                                  dest->numericColumns.end(),
                              fcNumeric);
        }
        ++n;
    }
}

void TFileColumnMapController::UpdateOptions() {
    if (!source_) return;
    auto& package = MapView()->Package();
    source_->mapColumns = package.cbMapColumns ? package.cbMapColumns->isChecked() : true;
    // Leaves the stored selection and destination items untouched while mapping is off.
    if (!source_->mapColumns) return;
    QTableWidget* grid = package.grdFields;
    auto* dest = AsOptional<TFileDestOptions>(dest_, "TDestOptions");
    // Both lists are emptied before the loop appends to them. One pass fills them, so the nth
    // selected source column belongs to the nth destination item, the pairing UpdateView relies
    // on.
    source_->ClearSelection();
    if (dest) dest->ClearItems();
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!RowChecked(grid, row)) continue;
        source_->selectedIndexes.push_back(row);
        source_->selectedNames.push_back(CellText(grid, row, fcSource));
        if (dest)
            dest->AddItem(CellText(grid, row, fcDest), CellText(grid, row, fcDateFormat), CellText(grid, row, fcNullIf),
                          grid->columnCount() > fcNumeric && RowChecked(grid, row, fcNumeric));
    }
}

// Item map.

namespace {

// Shows one visible data column, the item name in column 1, plus a way to look at a table's rows.
class TItemMapView : public TDataConvertView {
public:
    explicit TItemMapView(TItemMapUIPackage& package) : package(package) {
        WatchEvent(package.grdTables);
        // The grid lists the tables chosen on the source page; choosing happens there.
        package.grdTables->hideColumn(0);
        package.btnSelectAll->hide();
        package.btnSelectNone->hide();
        package.grdTables->hideColumn(2);
        package.grdTables->hideColumn(3);
        package.grdTables->hideColumn(4);
        package.grdTables->hideColumn(5);
        package.grdTables->horizontalHeader()->setStretchLastSection(true);
        // The rows of a listed table, from its "..." button or Ctrl+Enter.
        QTableWidget* grid = package.grdTables;
        // Shared by the cell button and the shortcut. currentRow() is -1 when no cell is current,
        // so the row is checked first; without a source factory nothing opens.
        auto view = [grid](int row) {
            if (row < 0 || row >= grid->rowCount()) return;
            TDBObjectFactory* factory = SourceDBFactory();
            if (!factory) return;
            ViewSourceData(grid, factory->GetDictionary().GetSelectAllSQL("", CellText(grid, row, 1)));
        };
        grid->setItemDelegateForColumn(1, new TEllipsisButtonDelegate(view, grid));
        auto* action = new QAction("View Data", grid);
        action->setObjectName("actViewItemData");
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        // Limits the shortcut to the grid's own focus, so the keys stay free elsewhere in the
        // wizard.
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, grid, [grid, view] { view(grid->currentRow()); });
        grid->addAction(action);
    }
    bool Validate() override {
        for (int row = 0; row < package.grdTables->rowCount(); ++row)
            if (RowChecked(package.grdTables, row)) return true;
        return Refuse(package.grdTables, "please select items");
    }
    TItemMapUIPackage& package;
};

}  // namespace

void TNToNItemMapController::InitUI() { SetView(std::make_unique<TItemMapView>(PackageAs<TItemMapUIPackage>())); }

// Lists the source's present choice afresh, so rows unticked and saved earlier are gone from the
// grid.
void TNToNItemMapController::SourceChanged() {
    auto* set = AsOptional<TNItemSourceSetOptions>(sourceSet_, "TDataConvertModel");
    if (!View() || !set) return;
    QTableWidget* grid = static_cast<TItemMapView*>(View())->package.grdTables;
    const QSignalBlocker blocker(grid);
    FillCheckList(grid, set->Choice().items, true);
}

void TNToNItemMapController::UpdateView() {
    auto* set = AsOptional<TNItemSourceSetOptions>(sourceSet_, "TDataConvertModel");
    QTableWidget* grid = static_cast<TItemMapView*>(View())->package.grdTables;
    if (!set) return;
    // A grid that has rows is kept and merely re-ticked. After b is unticked among a, b, c and
    // saved, the choice holds a and c, yet b stays listed here and can be ticked again.
    if (grid->rowCount() == 0) {
        FillCheckList(grid, set->Choice().items, true);
        return;
    }
    const auto& items = set->Choice().items;
    for (int row = 0; row < grid->rowCount(); ++row)
        SetRowChecked(grid, row, std::find(items.begin(), items.end(), CellText(grid, row, 1)) != items.end());
}

void TNToNItemMapController::UpdateOptions() {
    // The map's items live in the source choice: the checked rows, in grid order.
    auto* set = AsOptional<TNItemSourceSetOptions>(sourceSet_, "TDataConvertModel");
    if (!set || !View()) return;
    QTableWidget* grid = static_cast<TItemMapView*>(View())->package.grdTables;
    std::vector<std::string> items;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (RowChecked(grid, row)) items.push_back(CellText(grid, row, 1));
    // Replaces the whole list in one step, so a table unticked here also leaves the source page's
    // choice.
    set->Choice().items = items;
}

}  // namespace mt::ui
