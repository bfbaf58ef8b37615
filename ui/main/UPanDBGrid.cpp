/*
 * Shows a query result in a table view, tells the model which rows are on screen and widens
 * columns to fit them. Scrolling, resizing, model resets and row inserts restart one timer, whose
 * timeout passes the visible range to the model and then fits the widths. Clicks on cells and
 * headers store a mode in options_, and copying follows that mode. A jump to the last row of a
 * windowed result that has no count yet is held in goToLast_ until the model reports one.
 * SetResult supplies the model; without one, navigation, fitting and copying do nothing.
 */
#include "ui/main/UPanDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "ui/main/UQueryResultModel.h"

namespace mt::ui {

namespace {
// In characters. It is both the length above which a clicked value counts as large (200 does not,
// 201 does) and the most text measured when fitting a column.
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
    // The rows in view are asked for once the view settles, not at every step of a drag.
    viewTimer_ = new QTimer(this);
    // Starting a running timer restarts it, so several moves within one pass of the event loop end
    // in a single UpdateViewport.
    viewTimer_->setSingleShot(true);
    viewTimer_->setInterval(0);
    connect(viewTimer_, &QTimer::timeout, this, &TPanDBGrid::UpdateViewport);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TPanDBGrid::ViewMoved);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        // The signal also comes when the grid sets a width itself; fitting_ tells those changes
        // from a user's drag. A column recorded here is left alone by later fits.
        if (!fitting_) userWidths_.insert(column);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SetMode(TGridSelectMode::gsmColumn, column, -1);
        // Must precede selectColumn: while the behavior is still SelectRows from an earlier row
        // click, the view would not select a column.
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        selectColumn(column);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        SetMode(TGridSelectMode::gsmRow, -1, row);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        selectRow(row);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        SetMode(TGridSelectMode::gsmCell, index.column(), index.row());
        setSelectionBehavior(QAbstractItemView::SelectItems);
        if (!model_) return;
        const QString text = model_->Text(index.row(), index.column());
        if (model_->IsBlob(index.row(), index.column()) || text.size() > kLongText || text.contains('\n'))
            emit largeValueClicked(index);
    });
}

// Out-of-range rows are clamped: with 10 rows, -1 goes to row 0 and 10 to row 9, so the navigator
// can step past either end. With no current cell, row() and column() are -1, so "next" lands on
// row 0, column 0.
void TPanDBGrid::GoToRow(int row) {
    if (!model_ || model_->rowCount() == 0) return;
    // Rows just announced: the scroll range must know them before it can reach the row.
    updateGeometries();
    const QModelIndex target =
        model_->index(std::clamp(row, 0, model_->rowCount() - 1), std::max(0, currentIndex().column()));
    setCurrentIndex(target);
    scrollTo(target);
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
        {"navLast", "Last record", "go-last", QStyle::SP_MediaSkipForward, [this] { GoToLast(); }},
    };
    for (const TMove& move : moves) {
        QAction* a = bar->addAction(QIcon::fromTheme(move.icon, style()->standardIcon(move.fallback)), move.hint, this,
                                    move.run);
        a->setObjectName(move.name);
    }
    return bar;
}

void TPanDBGrid::GoToLast() {
    if (!model_) return;
    if (model_->IsWindowed() && !model_->Counted()) {
        // Set before the count is requested, so that a count reported during the call itself is
        // still acted on. The recordCountChanged handler in SetResult then makes the jump.
        goToLast_ = true;
        model_->EnsureCounted();
        return;
    }
    model_->FetchAll();
    GoToRow(model_->rowCount() - 1);
}

QModelIndex TPanDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Ctrl+End goes to the result's last row, not the last one read so far.
    if (model_ && cursorAction == MoveEnd && (modifiers & Qt::ControlModifier)) {
        if (model_->IsWindowed() && !model_->Counted()) {
            goToLast_ = true;
            model_->EnsureCounted();
            // The cursor stays where it is for now; the jump follows when the count arrives.
            return currentIndex();
        }
        // The base class moves to the last row the model has, so the rest must be read first.
        model_->FetchAll();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TPanDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    ViewMoved();
}

void TPanDBGrid::ViewMoved() { viewTimer_->start(); }

std::pair<int, int> TPanDBGrid::RowsInView() const {
    // An empty range: last is below first, so loops over it do not run.
    if (!model_ || model_->rowCount() == 0) return {0, -1};
    const int first = std::max(0, rowAt(0));
    // rowAt gives -1 when no row lies at the bottom edge. The estimate then takes over: from row
    // 0, a 300-pixel view with 20-pixel rows gives 15, cut to 9 if there are only 10 rows.
    int last = rowAt(viewport()->height() - 1);
    // Not laid out yet, or fewer rows than the view holds.
    if (last < 0) last = std::min(model_->rowCount() - 1, first + std::max(1, viewport()->height() / rowHeight(first)));
    return {first, last};
}

void TPanDBGrid::UpdateViewport() {
    if (!model_) return;
    const auto [first, last] = RowsInView();
    model_->SetViewport(first, last);
    FitColumns();
}

// Widths only grow here, since each column starts from its present width. With a margin of 12 and
// a limit of 100, text 120 pixels wide needs 132 and gets 100. Rows not loaded yet are skipped;
// the dataChanged handler fits again when their block arrives.
void TPanDBGrid::FitColumns() {
    if (!model_ || model_->rowCount() == 0) return;
    const auto [first, last] = RowsInView();
    const QFontMetrics metrics(font());
    // The cell's margins and the grid line.
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    fitting_ = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (userWidths_.count(c)) continue;
        int needed = columnWidth(c);
        for (int r = first; r <= last && needed < maxWidth_; ++r) {
            if (!model_->IsLoaded(r)) continue;
            const QString text = model_->data(model_->index(r, c), Qt::DisplayRole).toString();
            needed = std::max(needed, metrics.horizontalAdvance(text.left(kLongText)) + margin);
        }
        needed = std::min(needed, maxWidth_);
        if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
    fitting_ = false;
}

void TPanDBGrid::SetResult(TQueryResultModel* model) {
    model_ = model;
    setModel(model);
    // A column or row number kept from the previous model could lie outside the new one.
    options_ = {};
    goToLast_ = false;
    connect(model, &QAbstractItemModel::modelReset, this, &TPanDBGrid::ViewMoved);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::ViewMoved);
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A block came (the whole range): the widths follow it. A single edited cell does not.
        if (from != to) FitColumns();
    });
    connect(model, &TQueryResultModel::resultChanged, this, [this] {
        // Widths are remembered by column number, which means nothing for a different result. A
        // pending jump is dropped with them.
        userWidths_.clear();
        goToLast_ = false;
    });
    connect(model, &TQueryResultModel::recordCountChanged, this, [this](qint64 rows) {
        if (!goToLast_) return;
        goToLast_ = false;
        // A negative count ends the wait without moving the cursor.
        if (rows >= 0) GoToRow(model_->rowCount() - 1);
    });
}

// A column or record of -1 means that coordinate does not apply to the mode.
void TPanDBGrid::SetMode(TGridSelectMode mode, int column, int record) { options_ = {mode, column, record}; }

void TPanDBGrid::selectAll() {
    SetMode(TGridSelectMode::gsmAll, -1, -1);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    QTableView::selectAll();
}

// Follows the stored mode, not the view's selection. Row and cell modes read the current index, so
// moving by keyboard after a click changes what is copied. Column and all modes put titles first
// and end each line with CR LF; a single row is tab-separated with no line end.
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
            text = model_->headerData(options_.column, Qt::Horizontal).toString() + "\r\n";
            model_->ForEachRow([&](int r) { text += model_->Text(r, options_.column) + "\r\n"; });
            break;
        case TGridSelectMode::gsmRow: text = rowText(current); break;
        case TGridSelectMode::gsmCell:
            text = currentIndex().isValid() ? model_->Text(current, currentIndex().column()) : QString();
            break;
        case TGridSelectMode::gsmAll: {
            QStringList titles;
            for (int c = 0; c < columns; ++c) titles << model_->headerData(c, Qt::Horizontal).toString();
            text = titles.join('\t') + "\r\n";
            model_->ForEachRow([&](int r) { text += rowText(r) + "\r\n"; });
            break;
        }
        case TGridSelectMode::gsmNone: break;
    }
    return text;
}

void TPanDBGrid::Copy() {
    const QString text = CopyText();
    // Empty text leaves the clipboard's contents in place.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TPanDBGrid::Paste() {
    const QModelIndex index = currentIndex();
    if (!model_ || !index.isValid()) return;
    // The whole clipboard text goes into the one current cell; it is not split at tabs or line
    // ends.
    model_->setData(index, QApplication::clipboard()->text(), Qt::EditRole);
}

// Unlike FitColumns, this can also shrink a column. With a limit of 100, a title needing 60 sets
// the width to 60, and FitColumns may then widen it up to 100. Columns the user has sized keep
// their width.
void TPanDBGrid::NarrowColumns(int max) {
    maxWidth_ = max;
    fitting_ = true;
    // From the titles, then grown to the rows in view: never a pass over every row.
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (!userWidths_.count(c)) setColumnWidth(c, std::min(max, horizontalHeader()->sectionSizeHint(c)));
    fitting_ = false;
    FitColumns();
}

}  // namespace mt::ui
