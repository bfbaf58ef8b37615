#pragma once
// The result grid: record numbers in the left column, and a selection mode set by where the user
// clicks (a column title, a record number, a cell, the corner) that decides what Copy takes.
#include <QTableView>

class QToolBar;

namespace mt::ui {

class TQueryResultModel;

enum class TGridSelectMode { gsmNone, gsmColumn, gsmRow, gsmCell, gsmAll };

struct TDBGridSelectOptions {
    TGridSelectMode mode = TGridSelectMode::gsmNone;
    int column = -1;
    int record = -1;
};

class TPanDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget* parent = nullptr);

    void SetResult(TQueryResultModel* model);
    TQueryResultModel* Result() const { return model_; }
    const TDBGridSelectOptions& SelectOptions() const { return options_; }

    // The text Copy puts on the clipboard for the current mode ("" when there are no rows).
    QString CopyText();
    void Copy();
    // The clipboard's text into the selected field of the current row.
    void Paste();
    // Columns wider than max come back to max.
    void NarrowColumns(int max);

    void selectAll() override;
    // Moves the current cell to the row (kept within the rows read), in the current column.
    void GoToRow(int row);
    // The record navigator's moves (first, prior, next, last) over the grid, on a new tool bar.
    QToolBar* NewNavigator(QWidget* parent);

signals:
    // A cell was clicked whose value the grid cannot show whole (a blob, a long or multi-line text).
    void largeValueClicked(const QModelIndex& index);

private:
    void SetMode(TGridSelectMode mode, int column, int record);

    TQueryResultModel* model_ = nullptr;
    TDBGridSelectOptions options_;
};

}  // namespace mt::ui
