#pragma once
// The result grid: record numbers in the left column, and a selection mode set by where the user
// clicks (a column title, a record number, a cell, the corner) that decides what Copy takes.
#include <QTableView>
#include <set>

class QTimer;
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
    // Columns sized to their titles and the rows in view, at most max wide.
    void NarrowColumns(int max);
    // Columns grown to fit the rows in view (at most the width NarrowColumns was given), except
    // those whose width the user set.
    void FitColumns();
    // The rows in view: first and last.
    std::pair<int, int> RowsInView() const;

    void selectAll() override;
    // Moves the current cell to the row (kept within the rows read), in the current column.
    void GoToRow(int row);
    // To the result's last row; when the rows are still being counted, once they are.
    void GoToLast();
    // The record navigator's moves (first, prior, next, last) over the grid, on a new tool bar.
    QToolBar* NewNavigator(QWidget* parent);

signals:
    // A cell was clicked whose value the grid cannot show whole (a blob, a long or multi-line text).
    void largeValueClicked(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetMode(TGridSelectMode mode, int column, int record);
    void ViewMoved();
    void UpdateViewport();

    TQueryResultModel* model_ = nullptr;
    TDBGridSelectOptions options_;
    QTimer* viewTimer_;
    bool goToLast_ = false;  // the last row is wanted once the rows are counted
    bool fitting_ = false;   // widths being set by the grid, not the user
    int maxWidth_ = 200;
    std::set<int> userWidths_;  // columns the user sized
};

}  // namespace mt::ui
