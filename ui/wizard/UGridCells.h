#pragma once
// Cells of the pages' grids: check boxes in the "Include" column, read-only texts, and the sample grid.
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

namespace mt {
class TSourceOptions;
}

namespace mt::ui {

void SetRowChecked(QTableWidget* grid, int row, bool checked, int column = 0);
bool RowChecked(const QTableWidget* grid, int row, int column = 0);
void SetAllRowsChecked(QTableWidget* grid, bool checked, int column = 0);
std::string CellText(const QTableWidget* grid, int row, int column);
void SetCellText(QTableWidget* grid, int row, int column, const std::string& text, bool editable = false);
// One checked row per name: the check box in column 0, the name in column 1.
void FillCheckList(QTableWidget* grid, const std::vector<std::string>& names, bool checked);

// A "..." button at the right of each cell of a column; a click on it runs the command with the row.
class TEllipsisButtonDelegate : public QStyledItemDelegate {
public:
    TEllipsisButtonDelegate(std::function<void(int row)> command, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect ButtonRect(const QRect& cell);

private:
    std::function<void(int row)> command_;
};

// The source's first rows: the column names as headers, the row numbers first, each column as
// wide as its longest text up to 200 pixels.
void FillSampleGrid(QTableWidget* grid, const TSourceOptions& source);

}  // namespace mt::ui
