#pragma once
// The converter loop: moves the rows of one prepared item from its reader to its writer.
//
// Invariants: Finalize runs after every Execute, whatever failed (the bad-row file is closed and
// the reader closed); a failed row never ends the item by itself, only the stop flag, the allowed
// error count or the end of the rows do; the writer of a shared destination is started only by its
// first item and finished only by its last.
#include <functional>
#include <memory>
#include <string>

namespace mt {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
class TPrefetchDataReader;

class TConvertStatus {
public:
    using Event = std::function<void(TConvertStatus&)>;
    Event onStart, onEnd, onError, onMessage, onProgress;

    int totalRows = 0;
    int convertedRows = 0;
    int errorCount = 0;
    double startTick = 0;
    double endTick = 0;
    std::string messageText;
    std::string errorText;
    std::string sourceDescription;
    std::string destDescription;

    void Start();
    void End();
    void RaiseError(const std::string& text);
    void RaiseMessage(const std::string& text);
    void Progress();
    double Elapsed() const;
    // When the count differs from the total and nothing failed, the total becomes the count.
    void CorrectTotal();

private:
    static void Fire(const Event& e, TConvertStatus& s) {
        if (e) e(s);
    }
};

class TIterativeConverter {
public:
    virtual ~TIterativeConverter() = default;
    // Init, StartConvert, the rows and EndConvert, then Finalize in every case.
    bool Execute();
    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }
    TConvertStatus& Status() { return status_; }
    const std::string& StepName() const { return stepName_; }
    int DataIndex() const { return dataIndex_; }

protected:
    virtual void Init() = 0;
    virtual void StartConvert() = 0;
    virtual void EndConvert() = 0;
    virtual void Finalize() = 0;
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalUnknown() const { return status_.totalRows == -1; }
    virtual void CalcTotalRows() = 0;
    virtual int CurrentIndex() const = 0;
    virtual bool ShouldStop();

    bool stopped_ = false;
    int allowedErrors_ = 0;
    TConvertStatus status_;
    int errorLogCount_ = 0;
    int dataIndex_ = 0;
    std::string stepName_;
};

class TGridDataConverter : public TIterativeConverter {
public:
    TGridDataConverter();
    ~TGridDataConverter() override;
    void SetItem(TConvertItem* item) { item_ = item; }
    TConvertItem* Item() const { return item_; }

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void Finalize() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsTotalUnknown() const override;
    void CalcTotalRows() override;
    int CurrentIndex() const override;

private:
    void ReportRowError(const std::string& report, const std::string& message);
    void ReportException(const std::string& message);

    TConvertItem* item_ = nullptr;
    TDataReader* reader_ = nullptr;
    // Reads the item's rows ahead from StartConvert to Finalize; reader_ is it meanwhile.
    std::unique_ptr<TPrefetchDataReader> prefetch_;
    TDataWriter* writer_ = nullptr;
    TBadFileCreator* badFile_ = nullptr;
    int columnCount_ = 0;
    std::string value_;  // reused for every value of every row
};

}  // namespace mt
