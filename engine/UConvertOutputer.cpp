/*
 * Turns the status events of a conversion run and the outcome of batch items into log lines, label
 * texts, bar positions and grid cells. BindStatus routes the events of a TConvertStatus to the
 * virtual handlers of an outputer, which write text themselves and leave bar and labels to a
 * TGUIProgressMonitor. The monitor depends on call order: start tick, total and refresh step have
 * to be set before Progress, which computes times and percentages from them. Batch outputers take
 * one item at a time, and SetItem decides what the calls after it refer to.
 */
#include "engine/UConvertOutputer.h"

#include <cstdio>

#include "base/UClock.h"
#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "engine/UValueRules.h"

namespace mt {

void TOutputer::WriteLog(const std::string& text) {
    if (!logFileName.empty()) AppendLogLine(logFileName, text);
}

// The lambdas keep a bare pointer to this outputer, so it must outlive the status or another
// outputer must be bound first. Dispatch is virtual, so a subclass only overrides the handlers it
// needs.
void TConvertOutputer::BindStatus(TConvertStatus& status) {
    status.onError = [this](TConvertStatus& s) { OnError(s); };
    status.onMessage = [this](TConvertStatus& s) { OnMessage(s); };
    status.onStart = [this](TConvertStatus& s) { OnStart(s); };
    status.onEnd = [this](TConvertStatus& s) { OnEnd(s); };
    status.onProgress = [this](TConvertStatus& s) { OnProgress(s); };
}

void TLogConvertOutputer::OnEnd(TConvertStatus& s) {
    std::string text = std::to_string(s.convertedRows) + " records" + "    Elapsed: " + FormatElapsed(s.Elapsed());
    if (s.errorCount > 0) text += ".  " + std::to_string(s.errorCount) + " rows can not convert.";
    if (!s.sourceDescription.empty() && !s.destDescription.empty()) {
        WriteLog(s.sourceDescription);
        WriteLog(s.destDescription);
    }
    WriteLog(text);
}

TGUIProgressMonitor::TGUIProgressMonitor(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent,
                                         TLabelIntf& notification)
    : bar_(bar), message_(message), percent_(percent), notification_(notification) {
    notification_.SetColor(TColor::clBlue);
    Clear();
}

void TGUIProgressMonitor::SetTotal(int n) {
    // -1 stands for an unknown total. total_ keeps the -1, which also makes the total_ > 0 tests
    // below leave out the percentage.
    totalUnknown_ = n == -1;
    bar_.SetMax(totalUnknown_ ? 0 : n);
    total_ = n;
}

void TGUIProgressMonitor::SetPosition(int p) {
    // With an unknown total the maximum stays one ahead of the position, so the bar never looks
    // full while rows still arrive. It has to be raised before the clamp below, which would
    // otherwise hold p at the old maximum.
    if (totalUnknown_) bar_.SetMax(p + 1);
    if (p < 0) p = 0;
    if (p > bar_.Max()) p = bar_.Max();
    bar_.SetPosition(p);
    bar_.Repaint();
}

// Callers check total_ > 0 first, because it is the divisor. 250 of 1000 gives "25 %".
void TGUIProgressMonitor::ShowPercent(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f %%", static_cast<double>(n) * 100.0 / total_);
    percent_.SetText(buf);
}

void TGUIProgressMonitor::Progress(int n) {
    // A step of zero or less becomes 1, since the modulo below cannot take zero. With step 100,
    // row 250 is skipped and row 300 is drawn; 0 passes with any step.
    const int step = refreshStep <= 0 ? 1 : refreshStep;
    if (n % step != 0) return;
    SetPosition(n);
    std::string totalText;
    if (total_ > 0) {
        ShowPercent(n);
        totalText = std::to_string(total_);
    } else {
        // Without a positive total the count so far serves as a lower bound, as in "50 records / >
        // 50 records".
        totalText = "> " + std::to_string(n);
    }
    const double elapsed = TickCount() - startTick;
    // No estimate is possible before the first row or without a total, so the remaining time is
    // then given as 0.
    const double remaining = n == 0 || total_ <= 0 ? 0 : EstimateRemaining(n, total_, elapsed);
    SetMessage(std::to_string(n) + " " + unitNoun + " / " + totalText + " " + unitNoun +
               "    Elapsed: " + FormatElapsed(elapsed) + "    Remaining: " + FormatElapsed(remaining));
}

// Ignores refreshStep, so a last count between two steps is still shown. The percentage is that of
// n, not a fixed 100, and a run that ended early shows how far it came.
void TGUIProgressMonitor::Finish(int n) {
    SetPosition(n);
    // SetPosition has just set the maximum to n + 1; lowering it to n fills the bar.
    if (totalUnknown_) bar_.SetMax(n);
    if (total_ > 0) ShowPercent(n);
}

void TGUIProgressMonitor::Clear() {
    bar_.SetPosition(0);
    message_.SetText("");
    percent_.SetText("");
    notification_.SetText("");
}

void TGUIProgressMonitor::Notify(const std::string& text) {
    notification_.SetText(text);
    notification_.SetHint(text);
    notification_.Repaint();
}

void TGUIProgressMonitor::SetMessage(const std::string& text) {
    message_.SetText(text);
    message_.SetHint(text);
    message_.Repaint();
}

// Builds on the label's present text, so repeated calls add up until SetMessage or Progress
// replaces the whole.
void TGUIProgressMonitor::AppendMessage(const std::string& text) { SetMessage(message_.Text() + "    " + text); }

TProgressConvertOutputer::TProgressConvertOutputer(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent,
                                                   TLabelIntf& notification, TTextListIntf& output)
    : monitor_(bar, message, percent, notification), output_(output) {}

void TProgressConvertOutputer::WriteLog(const std::string& text) {
    output_.Add(text);
    TOutputer::WriteLog(text);
}

void TProgressConvertOutputer::Clear() {
    output_.Clear();
    monitor_.Clear();
}

int TProgressConvertOutputer::RefreshStepOf(int total) {
    if (total < 100) return 1;
    // Rounds up: 100 rows give step 1, 101 give 2, 250 give 3 and 10000 give 100, which meets the
    // fixed step for larger totals. An unknown total of -1 was already given step 1 above.
    if (total <= 10000) return (total + 99) / 100;
    return 100;
}

void TProgressConvertOutputer::OnStart(TConvertStatus& s) {
    monitor_.startTick = TickCount();
    monitor_.SetTotal(s.totalRows);
    monitor_.refreshStep = RefreshStepOf(s.totalRows);
    // Draws the empty state at once; it comes last because it reads the tick, total and step set
    // above.
    monitor_.Progress(0);
}

void TProgressConvertOutputer::OnEnd(TConvertStatus& s) {
    monitor_.SetTotal(s.totalRows);
    monitor_.Finish(s.convertedRows);
    std::string text = std::to_string(s.convertedRows) + " records" + ",    Elapsed: " + FormatElapsed(s.Elapsed());
    if (!s.sourceDescription.empty() && !s.destDescription.empty())
        text += ".    " + s.sourceDescription + ",    " + s.destDescription;
    text += ".    ";
    if (s.errorCount > 0) text += std::to_string(s.errorCount) + " rows can not convert.";
    monitor_.SetMessage(text);
    WriteLog(text);
    std::string note;
    // The notification only points to the log for an error, while messageText is quoted in full
    // after it. With neither, the label is left alone.
    if (!s.errorText.empty()) note = "Error, please see log.    ";
    if (!s.messageText.empty()) note += s.messageText;
    if (!note.empty()) monitor_.Notify(note);
}

TProgressBatchOutputer::TProgressBatchOutputer(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent,
                                               TLabelIntf& notification, const std::string& noun)
    : monitor_(bar, message, percent, notification) {
    monitor_.unitNoun = noun;
    monitor_.refreshStep = 1;
}

void TProgressBatchOutputer::Clear() {
    monitor_.Clear();
    // Elapsed time of the batch counts from here, so Clear belongs before the first item.
    monitor_.startTick = TickCount();
    item_.clear();
    dest_.clear();
    itemCounter_ = 0;
    records_ = 0;
}

void TProgressBatchOutputer::SetItem(const std::string& name) {
    item_ = name;
    dest_.clear();
    records_ = 0;
}

void TProgressBatchOutputer::SetStatus(const std::string& status) {
    // "Partly" advances the counter just as "Success" does.
    if (status != "Failed") ++itemCounter_;
    Refresh();
}

void TProgressBatchOutputer::SetRecords(int n) {
    records_ = n;
    Refresh();
}

void TProgressBatchOutputer::SetDest(const std::string& name) {
    dest_ = name;
    Refresh();
}

void TProgressBatchOutputer::Refresh() {
    // Waits until both names are known. SetItem empties dest_, so nothing is drawn for a new item
    // before SetDest supplies its destination.
    if (!item_.empty() && !dest_.empty()) monitor_.Progress(itemCounter_);
}

TGridBatchOutputer::TGridBatchOutputer(TItemGridIntf& grid, int nameColumn, int statusColumn, int recordsColumn,
                                       int destColumn)
    : grid_(grid),
      nameColumn_(nameColumn),
      statusColumn_(statusColumn),
      recordsColumn_(recordsColumn),
      destColumn_(destColumn) {}

void TGridBatchOutputer::SetItem(const std::string& name) {
    // The exact name is sought in all rows before SameText is tried. With rows "Orders" and
    // "orders", the name "orders" thus finds its own row and not the first similar one.
    for (int r = 0; r < grid_.RowCount(); ++r)
        if (grid_.Cell(nameColumn_, r) == name) {
            row_ = r;
            return;
        }
    for (int r = 0; r < grid_.RowCount(); ++r)
        if (SameText(grid_.Cell(nameColumn_, r), name)) {
            row_ = r;
            return;
        }
}

TColor TGridBatchOutputer::StatusColor(const std::string& status) {
    if (status == "Failed") return TColor::clRed;
    if (status == "Partly") return TColor::clPurple;
    if (status == "Success") return TColor::clGreen;
    return TColor::clOlive;
}

void TGridBatchOutputer::SetStatus(const std::string& status) {
    if (row_ < 0) return;
    grid_.SetCell(statusColumn_, row_, status);
    grid_.SetCellColor(statusColumn_, row_, StatusColor(status));
}

void TGridBatchOutputer::SetRecords(int n) {
    if (row_ >= 0) grid_.SetCell(recordsColumn_, row_, std::to_string(n));
}

void TGridBatchOutputer::SetDest(const std::string& name) {
    if (row_ < 0 || destColumn_ < 0) return;
    // A list column gets the name among its choices before the cell is set to it.
    if (grid_.ColumnKind(destColumn_) == TGridColumnKind::gckList && !grid_.HasChoice(destColumn_, name))
        grid_.AddChoice(destColumn_, name);
    grid_.SetCell(destColumn_, row_, name);
}

void TGridBatchOutputer::Clear() {
    for (int r = 0; r < grid_.RowCount(); ++r) {
        grid_.SetCell(statusColumn_, r, "");
        grid_.SetCell(recordsColumn_, r, "");
    }
}

}  // namespace mt
