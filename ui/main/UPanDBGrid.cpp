/*
 * Shows a query result as a grid and copies from it according to what was last clicked. Header
 * clicks, cell clicks and selectAll record a mode in options_; CopyText later reads that mode, not
 * the highlighted cells, to decide what goes to the clipboard. SetResult attaches the model and
 * resets the mode. Operations that need the complete result call FetchAll on the model before
 * counting rows.
 */
#include "ui/main/UPanDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <functional>

#include "ui/main/UQueryResultModel.h"

namespace mt::ui {

namespace {
// Text has to be longer than this to count as large: 200 characters do not, 201 do.
constexpr int kLongText = 200;
}

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Record numbers: the header sizes itself to the widest number shown.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(30);
    horizontalHeader()->setSectionsClickable(true);
    // The selection unit changes before selectColumn, because Qt ignores that call while whole
    // rows are the unit, as they are after a click on a record number. The -1 marks the coordinate
    // this mode does not use.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SetMode(TGridSelectMode::gsmColumn, column, -1);
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        selectColumn(column);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        SetMode(TGridSelectMode::gsmRow, -1, row);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        selectRow(row);
    });
    // Returns to single cells after a header click. BLOBs, long texts and texts with a line break
    // also raise largeValueClicked.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        SetMode(TGridSelectMode::gsmCell, index.column(), index.row());
        setSelectionBehavior(QAbstractItemView::SelectItems);
        if (!model_) return;
        const QString text = model_->Text(index.row(), index.column());
        if (model_->IsBlob(index.row(), index.column()) || text.size() > kLongText || text.contains('\n'))
            emit largeValueClicked(index);
    });
}

// Out-of-range rows are clamped, so callers may simply add or subtract one: with 50 rows, asking
// for row 50 stays on 49. Without a current cell both its row and column are -1, so "Next" goes to
// row 0 and the column becomes 0.
void TPanDBGrid::GoToRow(int row) {
    if (!model_ || model_->rowCount() == 0) return;
    setCurrentIndex(model_->index(std::clamp(row, 0, model_->rowCount() - 1), std::max(0, currentIndex().column())));
}

QToolBar* TPanDBGrid::NewNavigator(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setAccessibleName("Record Navigator");
    bar->setIconSize(QSize(16, 16));
    struct TMove {
        const char* name;
        const char* hint;
        const char* icon;
        QStyle::StandardPixmap fallback;
        std::function<void()> run;
    };
    const TMove moves[] = {
        {"navFirst", "First record", "go-first", QStyle::SP_MediaSkipBackward, [this] { GoToRow(0); }},
        {"navPrior", "Prior record", "go-previous", QStyle::SP_MediaSeekBackward,
         [this] { GoToRow(currentIndex().row() - 1); }},
        {"navNext", "Next record", "go-next", QStyle::SP_MediaSeekForward,
         [this] { GoToRow(currentIndex().row() + 1); }},
        {"navLast", "Last record", "go-last", QStyle::SP_MediaSkipForward,
         [this] {
             // Fetches the remaining rows first, so that the row count gives the real last record.
             if (model_) model_->FetchAll();
             GoToRow(model_ ? model_->rowCount() - 1 : 0);
         }},
    };
    for (const TMove& move : moves) {
        QAction* a = bar->addAction(QIcon::fromTheme(move.icon, style()->standardIcon(move.fallback)), move.hint, this,
                                    move.run);
        a->setObjectName(move.name);
    }
    return bar;
}

// The model is used but not owned. The mode is reset because a column number from the previous
// result might not exist in this one.
void TPanDBGrid::SetResult(TQueryResultModel* model) {
    model_ = model;
    setModel(model);
    options_ = {};
}

void TPanDBGrid::SetMode(TGridSelectMode mode, int column, int record) { options_ = {mode, column, record}; }

void TPanDBGrid::selectAll() {
    SetMode(TGridSelectMode::gsmAll, -1, -1);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    QTableView::selectAll();
}

// Column and all modes start with titles and end each line with CR LF, so a column "Name" holding
// Ann and Bob gives three lines. Row and cell modes give bare values without titles or a final
// line break. Values in a row are separated by tabs.
QString TPanDBGrid::CopyText() {
    if (!model_ || model_->rowCount() == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    const int columns = model_->columnCount();
    QString text;
    auto rowText = [&](int row) {
        QStringList values;
        for (int c = 0; c < columns; ++c) values << model_->Text(row, c);
        return values.join('\t');
    };
    switch (options_.mode) {
        case TGridSelectMode::gsmColumn:
            model_->FetchAll();
            text = model_->headerData(options_.column, Qt::Horizontal).toString() + "\r\n";
            for (int r = 0; r < model_->rowCount(); ++r) text += model_->Text(r, options_.column) + "\r\n";
            break;
        case TGridSelectMode::gsmRow: text = rowText(current); break;
        case TGridSelectMode::gsmCell:
            text = currentIndex().isValid() ? model_->Text(current, currentIndex().column()) : QString();
            break;
        case TGridSelectMode::gsmAll: {
            model_->FetchAll();
            QStringList titles;
            for (int c = 0; c < columns; ++c) titles << model_->headerData(c, Qt::Horizontal).toString();
            text = titles.join('\t') + "\r\n";
            for (int r = 0; r < model_->rowCount(); ++r) text += rowText(r) + "\r\n";
            break;
        }
        case TGridSelectMode::gsmNone: break;
    }
    return text;
}

void TPanDBGrid::Copy() {
    const QString text = CopyText();
    // An empty result leaves the clipboard's present content alone.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// Puts the whole clipboard text into the current cell, without splitting it at tabs or lines. The
// model's setData decides whether to accept it.
void TPanDBGrid::Paste() {
    const QModelIndex index = currentIndex();
    if (!model_ || !index.isValid()) return;
    model_->setData(index, QApplication::clipboard()->text(), Qt::EditRole);
}

// Fits columns to their contents first, then cuts the wide ones: with a max of 300, a width of 450
// becomes 300 and 120 stays.
void TPanDBGrid::NarrowColumns(int max) {
    resizeColumnsToContents();
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (columnWidth(c) > max) setColumnWidth(c, max);
}

}  // namespace mt::ui
