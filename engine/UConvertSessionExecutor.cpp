/*
 * Runs all items of a session one after another and reports to an optional outputer, an optional
 * batch outputer and the logs. Execute prepares the sinks and calls Convert, which configures,
 * converts and finishes each item. A failure in one item is recorded and the loop moves on, while
 * an exception outside the per-item handlers ends the run and lands in runFailure_. Both outputers
 * may be null, and texts that can quote a statement pass through MaskSqlKeys before they are
 * shown.
 */
#include "engine/UConvertSessionExecutor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/UAppServices.h"
#include "base/UErrors.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UPlatform.h"
#include "base/UStrUtils.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

bool IsSharingViolationText(const std::string& text) {
    const std::string t = Trim(text);
#ifdef _WIN32
    return t == "I/O error 32";
#else
    // No mandatory locks here: a busy file reports EBUSY or ETXTBSY, bare or after the file name.
    for (int code : {EBUSY, ETXTBSY}) {
        const std::string reason = ": " + EInOutError::SystemErrorText(code);
        if (t == "I/O error " + std::to_string(code)) return true;
        // Matches a text that begins with "cannot " and ends with the system's reason, leaving the
        // middle free for the action and file name. The size test keeps the subtraction from
        // wrapping below zero.
        if (t.rfind("cannot ", 0) == 0 && t.size() > reason.size() &&
            t.compare(t.size() - reason.size(), reason.size(), reason) == 0)
            return true;
    }
    return false;
#endif
}

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
    TSessionExecutor::SetSession(session);
    // One call per session is enough: the session keeps the same item object and ConfigOne only
    // refills it. A null session detaches the converter from it.
    converter_.SetItem(session ? &session->Item() : nullptr);
}

// Labels and error texts may quote a query's statement.
void TConvertSessionExecutor::Output(const std::string& text) {
    const std::string shown = MaskSqlKeys(text);
    if (outputer_) outputer_->WriteLog(shown);
    TLog::Global().Debug(shown);
}

// Failures are only logged at debug level, because the run does not depend on this copy.
void TConvertSessionExecutor::DumpSession() {
    std::string file;
    try {
        file = GetAppDataDir(kProductName) + "recent." + session_->FileSetting().defaultExt;
    } catch (const std::exception& e) {
        TLog::Global().Debug("Cannot create template session file \"" + file + "\": " + e.what());
        return;
    }
    try {
        // The copy replaces the previous one whole, in one save.
        session_->SaveOptions(file, true);
        TLog::Global().Debug(MaskSqlKeys(ReadFileBytes(file).value_or("")));
    } catch (const EInOutError& e) {
        TLog::Global().Debug("Cannot create template session file \"" + file + "\": " + e.what());
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("Cannot dump session file: ") + e.what());
    }
}

// True means that the loop ran to its end, not that every item succeeded; failedItems_ and
// failureDetails_ tell about items. False goes with a text in runFailure_.
bool TConvertSessionExecutor::Execute() {
    if (IsGUIRunning()) DumpSession();
    failureDetails_.clear();
    runFailure_.clear();
    bool result;
    try {
        itemCount_ = session_->ItemCount();
        if (batch_) {
            // Clear goes before SetTotal and the items, as it resets counters and may restart the
            // clock of the display.
            batch_->Clear();
            batch_->SetTotal(itemCount_);
        }
        // A plain TOutputer gives null here: it still receives WriteLog texts but no status
        // events.
        convertOutputer_ = dynamic_cast<TConvertOutputer*>(outputer_);
        if (convertOutputer_) convertOutputer_->BindStatus(converter_.Status());
        Convert();
        result = true;
    } catch (const std::exception& e) {
        runFailure_ = MaskSqlKeys(e.what());
        TLog::Global().Error("In TConvertSessionExecutor.Execute, " + runFailure_);
        result = false;
        if (outputer_) outputer_->WriteLog(runFailure_);
    }
    if (IsGUIRunning()) {
        TMemoryLogAppender* errors = ErrorMemoryLog();
        if (errors && !errors->IsEmpty()) {
            if (AppHooks().showErrorReport) AppHooks().showErrorReport("Convert Has Exception.");
            // Emptied after the report, so that the next run does not show these errors again.
            errors->Clear();
        }
    }
    return result;
}

void TConvertSessionExecutor::Stop() {
    // Keeps the loop in Convert from starting another item, while the converter is told to stop
    // the one in progress.
    stopped_ = true;
    converter_.Stop();
    if (outputer_) outputer_->WriteLog("Stopped");
}

std::string TConvertSessionExecutor::ItemLabel(int index) const {
    std::string label;
    if (TSourceOptions* source = session_->SourceSet().CurrentSourceOptions()) label = MaskSqlKeys(source->Describe());
    // The index counts from 0, so the first item without a description reads "Item on index: 0".
    return label.empty() ? "Item on index: " + std::to_string(index) : label;
}

void TConvertSessionExecutor::ReportFailedItem(const std::string& step, const std::string& failure) {
    const std::string error = MaskSqlKeys(failure);
    if (outputer_) {
        outputer_->WriteLog("Convert Failed");
        outputer_->WriteLog("ConvertSessionExecutor.Convert " + step + " Exception");
        outputer_->WriteLog(error);
        if (IsSharingViolationText(error))
            outputer_->WriteLog("Please close data file if it is opened in other application.");
    }
    BatchOutput(TItemResult::irFailed);
    TLog::Global().Error("In " + step + ", " + error);
}

// The batch outputers compare these words as text to choose a colour or advance the bar, so a
// changed word must be changed there too.
const char* TConvertSessionExecutor::ItemResultText(TItemResult result) {
    switch (result) {
        case TItemResult::irSuccess: return "Success";
        case TItemResult::irPartly: return "Partly";
        default: return "Failed";
    }
}

void TConvertSessionExecutor::BatchOutput(TItemResult result) {
    if (!batch_) return;
    TSourceOptions* source = session_->SourceSet().CurrentSourceOptions();
    TDestOptions* dest = session_->DestSet().CurrentDestOptions();
    // SetItem leads because it selects what the other calls apply to. SetDest closes the sequence,
    // and TProgressBatchOutputer does not draw the item before it. A failed item passes no record
    // count.
    batch_->SetItem(source ? source->ItemName() : std::string());
    batch_->SetStatus(ItemResultText(result));
    if (result != TItemResult::irFailed) batch_->SetRecords(converter_.Status().convertedRows);
    batch_->SetDest(dest ? dest->ItemName() : std::string());
}

// The rows still go by position (sessions rely on it), but the run says whose header they get.
void TConvertSessionExecutor::WarnOfColumnDifference(int index) {
    std::string text;
    try {
        text = session_->SourceSet().ColumnDifference(index);
    } catch (const std::exception& e) {
        // A comparison that fails is no reason to hold up the conversion, so text stays empty and
        // the method returns without a warning.
        TLog::Global().Debug("ColumnDifference(" + std::to_string(index) + "): " + e.what());
    }
    if (text.empty()) return;
    TLog::Global().Log(TLogLevel::llWarn, text);
    TLog::GetLogger("cmdline").Log(TLogLevel::llWarn, text);
    if (IsGUIRunning() && outputer_) outputer_->WriteLog(text);
}

// Each attempted item adds at most one entry to failed, whether it failed outright or only partly,
// and the closing figures rely on that.
void TConvertSessionExecutor::Convert() {
    const std::string noun = TConvertSessionObjectFactory::GetItemsNoun(session_->TypeOptions().sourceType);
    totalRecords_ = 0;
    failedItems_ = 0;
    std::vector<std::string> failed;
    int attempted = 0;
    Output("Start Convert");
    // Called once per run, before the first item is configured.
    session_->DestSet().BeginRun();
    for (int i = 0; i < itemCount_ && !stopped_; ++i) {
        ++attempted;
        try {
            session_->ConfigOne(i);
        } catch (const std::exception& e) {
            ReportFailedItem("ConvertSession.ConfigOne(" + std::to_string(i) + ")", e.what());
            failed.push_back(ItemLabel(i));
            failureDetails_.push_back(failed.back() + ": " + MaskSqlKeys(e.what()));
            // Leaves out conversion, AfterConvertOne and the record total for this item.
            continue;
        }
        // Taken while this item is configured, and used for both outcomes below.
        const std::string label = ItemLabel(i);
        WarnOfColumnDifference(i);
        if (session_->CanConvertItem()) {
            try {
                converter_.Execute();
            } catch (const std::exception& e) {
                // The converter's step name says more about where it failed; the exception text
                // stands in when there is none.
                const std::string reason = converter_.StepName().empty() ? e.what() : converter_.StepName();
                char buf[64];
                std::snprintf(buf, sizeof buf, " , DataIndex: %d. ", converter_.DataIndex());
                TLog::Global().Debug("MaybeExceptReason: " + reason + buf);
                ReportFailedItem("GridDataConverter.Execute", e.what());
                failed.push_back(label);
                failureDetails_.push_back(label + ": " + MaskSqlKeys(e.what()));
                // Rows converted before the exception are not added to totalRecords_.
                continue;
            }
        }
        try {
            session_->AfterConvertOne(i);
        } catch (const std::exception& e) {
            // An error in this closing step goes to the debug log only and does not change the
            // item's result.
            TLog::Global().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
        }
        totalRecords_ += converter_.Status().convertedRows;
        // A stopped item or one with refused rows counts as partly done. If both apply, the detail
        // gives the number of rows instead of "stopped".
        const bool partly = converter_.IsStopped() || converter_.Status().errorCount > 0;
        if (partly) {
            failed.push_back(label);
            const TConvertStatus& status = converter_.Status();
            failureDetails_.push_back(label + ": " +
                                      (status.errorCount > 0
                                           ? std::to_string(status.errorCount) + " rows can not convert"
                                           : std::string("stopped")));
        }
        BatchOutput(partly ? TItemResult::irPartly : TItemResult::irSuccess);
    }
    // Reset so that the same executor can run again after a stop.
    stopped_ = false;
    Output("Total Convert Records: " + std::to_string(totalRecords_));
    Output("End Convert");
    // With 5 items and a stop during the third, the first two being fine, this prints total 5,
    // converted 3, succeeded 2 and failed (partly) 1.
    if (itemCount_ > 1) {
        const int f = static_cast<int>(failed.size());
        Output("Total " + std::to_string(itemCount_) + " " + noun);
        Output("Converted " + std::to_string(attempted) + " " + noun);
        Output("Succeeded " + std::to_string(attempted - f) + " " + noun);
        Output("Failed (partly) " + std::to_string(f) + " " + noun);
        if (f > 0) {
            Output("Failed (partly) " + noun + ":");
            for (const auto& label : failed) Output(label);
        }
    }
    failedItems_ = static_cast<int>(failed.size());
    // Comes after the last item result, since the progress display appends this total to its
    // current message.
    if (batch_) batch_->SetTotalRecords(totalRecords_);
}

}  // namespace mt
