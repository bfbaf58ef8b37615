/*
 * Declares two families of sinks that a run can feed side by side. TConvertOutputer descendants
 * follow the rows of the current item through status events, while TBatchOutputer descendants
 * receive one result per item. Both progress classes own a TGUIProgressMonitor by value, which in
 * turn holds references to controls that must outlive it. Text goes through the virtual WriteLog,
 * so a subclass can add a destination and still reach the log file through the base.
 */
#pragma once
// Output sinks of a run: the log outputer of command-line runs, the progress outputer and
// monitor of the window's run page, and the per-item batch outputers.
#include <memory>
#include <string>

#include "engine/UGridDataConverter.h"
#include "engine/UOutputControlsIntf.h"

namespace mt {

class TOutputer {
public:
    virtual ~TOutputer() = default;
    // Appends "[" time "] " + text to the log file, when there is one.
    virtual void WriteLog(const std::string& text);
    // Does nothing by default, as a pure log outputer has no display to reset.
    virtual void Clear() {}
    // While this is empty the base WriteLog drops the text.
    std::string logFileName;
};

class TConvertOutputer : public TOutputer {
public:
    void BindStatus(TConvertStatus& status);
    virtual void OnError(TConvertStatus&) {}
    virtual void OnMessage(TConvertStatus&) {}
    virtual void OnStart(TConvertStatus&) {}
    virtual void OnEnd(TConvertStatus&) {}
    virtual void OnProgress(TConvertStatus&) {}
};

// Start and progress events keep their empty handlers, so the log gets errors, messages and the
// closing summary but no running counts.
class TLogConvertOutputer : public TConvertOutputer {
public:
    void OnError(TConvertStatus& s) override { WriteLog(s.errorText); }
    void OnMessage(TConvertStatus& s) override { WriteLog(s.messageText); }
    void OnEnd(TConvertStatus& s) override;
};

class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;
    // Pass -1 when the number is not known beforehand.
    virtual void SetTotal(int n) = 0;
    virtual void Progress(int n) = 0;
    virtual void Finish(int n) = 0;
    virtual void Clear() = 0;
    virtual void Notify(const std::string& text) = 0;
    virtual void SetMessage(const std::string& text) = 0;
};

// Accepts the calls and shows nothing, for use where a monitor is required but no controls exist.
class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(int) override {}
    void Progress(int) override {}
    void Finish(int) override {}
    void Clear() override {}
    void Notify(const std::string&) override {}
    void SetMessage(const std::string&) override {}
};

class TGUIProgressMonitor : public TProgressMonitor {
public:
    // Controls are not owned.
    TGUIProgressMonitor(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent, TLabelIntf& notification);
    void SetTotal(int n) override;
    void Progress(int n) override;
    void Finish(int n) override;
    void Clear() override;
    void Notify(const std::string& text) override;
    void SetMessage(const std::string& text) override;
    void AppendMessage(const std::string& text);

    // Tick from which elapsed and remaining times are measured; the owner sets it before the first
    // Progress.
    double startTick = 0;
    // Progress redraws only at multiples of this; values below 1 act as 1.
    int refreshStep = 1;
    // Written after both the count and the total in the progress message.
    std::string unitNoun = "records";

private:
    void SetPosition(int p);
    void ShowPercent(int n);

    TProgressBarIntf& bar_;
    TLabelIntf& message_;
    TLabelIntf& percent_;
    TLabelIntf& notification_;
    // Holds -1 while totalUnknown_ is true; SetTotal sets the two together.
    int total_ = 0;
    bool totalUnknown_ = false;
};

// OnMessage is not overridden: a message reaches the user through messageText when OnEnd builds
// the notification.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent, TLabelIntf& notification,
                             TTextListIntf& output);
    void WriteLog(const std::string& text) override;
    void Clear() override;
    void OnError(TConvertStatus& s) override { WriteLog(s.errorText); }
    void OnStart(TConvertStatus& s) override;
    void OnProgress(TConvertStatus& s) override { monitor_.Progress(s.convertedRows); }
    void OnEnd(TConvertStatus& s) override;
    TGUIProgressMonitor& Monitor() { return monitor_; }
    // The refresh step of a total: every row below 100, a hundredth up to 10000, else every 100.
    static int RefreshStepOf(int total);

private:
    TGUIProgressMonitor monitor_;
    TTextListIntf& output_;
};

// For one item the expected order is SetItem, then SetStatus, SetRecords and SetDest. Clear and
// SetTotal come before the first item, SetTotalRecords after the last.
class TBatchOutputer {
public:
    virtual ~TBatchOutputer() = default;
    virtual void SetItem(const std::string& name) = 0;
    virtual void SetStatus(const std::string& status) = 0;
    virtual void SetRecords(int n) = 0;
    virtual void SetDest(const std::string& name) = 0;
    virtual void Clear() = 0;
    virtual void SetTotal(int itemCount) = 0;
    virtual void SetTotalRecords(int n) = 0;
    virtual void Notify(const std::string& text) = 0;
};

class TProgressBatchOutputer : public TBatchOutputer {
public:
    TProgressBatchOutputer(TProgressBarIntf& bar, TLabelIntf& message, TLabelIntf& percent, TLabelIntf& notification,
                           const std::string& noun);
    void SetItem(const std::string& name) override;
    void SetStatus(const std::string& status) override;
    void SetRecords(int n) override;
    void SetDest(const std::string& name) override;
    void Clear() override;
    void SetTotal(int itemCount) override { monitor_.SetTotal(itemCount); }
    // Appended to the progress message, so it must follow the last item: a later Progress call
    // would overwrite it.
    void SetTotalRecords(int n) override { monitor_.AppendMessage("Total Records: " + std::to_string(n)); }
    void Notify(const std::string& text) override { monitor_.Notify(text); }

private:
    void Refresh();
    TGUIProgressMonitor monitor_;
    std::string item_, dest_;
    // Bar position of the batch, counted in items and not in records.
    int itemCounter_ = 0;
    int records_ = 0;
};

// Writes results into the row that SetItem found; the grid is referenced, not owned.
class TGridBatchOutputer : public TBatchOutputer {
public:
    // Column positions; destColumn -1 when the grid has none.
    TGridBatchOutputer(TItemGridIntf& grid, int nameColumn, int statusColumn, int recordsColumn, int destColumn);
    void SetItem(const std::string& name) override;
    void SetStatus(const std::string& status) override;
    void SetRecords(int n) override;
    void SetDest(const std::string& name) override;
    void Clear() override;
    void SetTotal(int) override {}
    void SetTotalRecords(int) override {}
    void Notify(const std::string&) override {}
    static TColor StatusColor(const std::string& status);
    int CurrentRow() const { return row_; }

private:
    TItemGridIntf& grid_;
    int nameColumn_, statusColumn_, recordsColumn_, destColumn_;
    // Stays -1 until SetItem first finds a row, and the setters do nothing until then.
    int row_ = -1;
};

}  // namespace mt
