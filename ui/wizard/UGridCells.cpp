/*
 * Reads and writes the cells of table grids used as check lists and sample views, and draws a
 * button inside cells. The writers create a missing item on first use, while the readers take a
 * missing item as unchecked or as empty text. FillCheckList and FillSampleGrid rebuild a whole
 * grid through these helpers. The delegate paints its button and tests clicks with the same
 * rectangle, so both agree on where it is.
 */
#include "ui/wizard/UGridCells.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

#include "engine/USourceOptions.h"

namespace mt::ui {

namespace {
// The grid owns the item once setItem has taken it, so the returned pointer must not be deleted.
QTableWidgetItem* Item(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}
}  // namespace

void SetRowChecked(QTableWidget* grid, int row, bool checked, int column) {
    QTableWidgetItem* item = Item(grid, row, column);
    // The new flags leave out ItemIsEditable, so the cell can be ticked but not typed in.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool RowChecked(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

void SetAllRowsChecked(QTableWidget* grid, bool checked, int column) {
    for (int row = 0; row < grid->rowCount(); ++row) SetRowChecked(grid, row, checked, column);
}

std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

void SetCellText(QTableWidget* grid, int row, int column, const std::string& text, bool editable) {
    QTableWidgetItem* item = Item(grid, row, column);
    item->setText(QString::fromStdString(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    // The flags are replaced as a whole, so a cell written here is no longer user-checkable.
    item->setFlags(flags);
}

void FillCheckList(QTableWidget* grid, const std::vector<std::string>& names, bool checked) {
    // Going through zero rows drops the old items, so no text, tick or flag of an earlier list
    // survives.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        SetRowChecked(grid, row, checked);
        SetCellText(grid, row, 1, names[row]);
    }
}

void FillSampleGrid(QTableWidget* grid, const TSourceOptions& source) {
    const auto& names = source.originNames;
    const auto& rows = source.SampleRows();
    grid->clear();
    // One column more than the names, for the row numbers; with no names, max(1, 0) + 1 gives 2
    // columns.
    grid->setColumnCount(std::max<int>(1, static_cast<int>(names.size())) + 1);
    grid->setRowCount(static_cast<int>(rows.size()));
    QStringList headers{QString()};
    for (const auto& name : names) headers << QString::fromStdString(name);
    // A source with no columns yet still shows one empty column.
    while (headers.size() < grid->columnCount()) headers << QString();
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    const QFontMetrics metrics(grid->font());
    constexpr int kMaxWidth = 200;
    std::vector<int> widths(grid->columnCount(), 0);
    // headers[0] is the blank one over the row numbers, so headers[c] belongs to names[c - 1].
    // Widths start from the header text and the rows below can only widen them.
    for (int c = 1; c < grid->columnCount(); ++c) widths[c] = metrics.horizontalAdvance(headers[c]) + 12;
    for (int r = 0; r < grid->rowCount(); ++r) {
        SetCellText(grid, r, 0, std::to_string(r + 1));
        for (int c = 1; c < grid->columnCount(); ++c) {
            // A row shorter than the column list gives empty cells instead of a read past its end.
            const std::string text = c - 1 < static_cast<int>(rows[r].size()) ? rows[r][c - 1] : std::string();
            SetCellText(grid, r, c, text);
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(QString::fromStdString(text)) + 12);
        }
    }
    grid->setColumnWidth(0, metrics.horizontalAdvance(QString::number(rows.size())) + 16);
    for (int c = 1; c < grid->columnCount(); ++c) grid->setColumnWidth(c, std::min(widths[c], kMaxWidth));
}

TEllipsisButtonDelegate::TEllipsisButtonDelegate(std::function<void(int row)> command, QObject* parent)
    : QStyledItemDelegate(parent), command_(std::move(command)) {}

QRect TEllipsisButtonDelegate::ButtonRect(const QRect& cell) {
    // A cell 100 wide and 20 high gives min(26, 50) = 26: a button 25 wide and 18 high that ends
    // one pixel inside the right edge. A cell 30 wide gives min(26, 15) = 15, so the text keeps at
    // least about half of a narrow cell.
    const int width = std::min(cell.height() + 6, cell.width() / 2);
    return QRect(cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
}

void TEllipsisButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    // The text area ends just before the button, so a long text is not drawn beneath it.
    text.rect.setRight(ButtonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.text = "...";
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QWidget* widget = const_cast<QWidget*>(option.widget);
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool TEllipsisButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && ButtonRect(option.rect).contains(mouse->position().toPoint())) {
            // Returning true marks the release as handled and keeps it from the base class; other
            // events go there as usual.
            command_(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace mt::ui
