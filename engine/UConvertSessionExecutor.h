#pragma once
// Runs a whole session: walks its items, configures and converts each, classifies the results,
// keeps the totals and writes the summary.
//
// Invariants: a failing item never ends the run (only Stop does); every item is reported to the
// outputer; after a run the stop flag is false again, so the executor can run once more.
#include <memory>
#include <string>
#include <vector>

#include "engine/UConvertOutputer.h"
#include "engine/UGridDataConverter.h"

namespace mt {

class TConvertSession;

class TSessionExecutor {
public:
    virtual ~TSessionExecutor() = default;
    virtual void SetSession(TConvertSession* session) { session_ = session; }
    virtual bool Execute() = 0;
    virtual void Stop() = 0;
    void SetOutputer(TOutputer* outputer) { outputer_ = outputer; }

protected:
    TConvertSession* session_ = nullptr;
    TOutputer* outputer_ = nullptr;
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    void SetSession(TConvertSession* session) override;
    bool Execute() override;
    void Stop() override;
    void SetBatchOutputer(TBatchOutputer* batch) { batch_ = batch; }
    TGridDataConverter& Converter() { return converter_; }
    int TotalRecords() const { return totalRecords_; }
    // Items of the last run that failed or were only partly converted.
    int FailedItems() const { return failedItems_; }
    // For each of them, its label and why ("label: reason"), in run order.
    const std::vector<std::string>& FailureDetails() const { return failureDetails_; }
    // Why the last run ended before its items ("" when it did not).
    const std::string& RunFailure() const { return runFailure_; }

protected:
    virtual void Convert();

private:
    void Output(const std::string& text);
    void ReportFailedItem(const std::string& step, const std::string& error);
    enum class TItemResult { irSuccess, irPartly, irFailed };
    // "Success", "Partly", "Failed": the texts the batch outputers show.
    static const char* ItemResultText(TItemResult result);
    void BatchOutput(TItemResult result);
    std::string ItemLabel(int index) const;
    void WarnOfColumnDifference(int index);
    void DumpSession();

    TGridDataConverter converter_;
    bool stopped_ = false;
    int itemCount_ = 0;
    int totalRecords_ = 0;
    int failedItems_ = 0;
    std::vector<std::string> failureDetails_;
    std::string runFailure_;
    TConvertOutputer* convertOutputer_ = nullptr;
    TBatchOutputer* batch_ = nullptr;
};

// Whether an I/O error text is the platform's "file is in use by another program".
bool IsSharingViolationText(const std::string& text);

}  // namespace mt
