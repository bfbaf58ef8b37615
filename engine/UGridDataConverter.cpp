/*
 * Drives one item's conversion: a fixed loop in the base class calls steps that pull rows from a
 * reader and push them to a writer, while a status object carries counts and events to listeners.
 * After the source is opened and positioned, a prefetching reader takes the place of the item's
 * own reader until the run is finalized. Row failures are counted and reported inside the loop,
 * whereas failures in setup or closing are reported and thrown to the caller.
 */
#include "engine/UGridDataConverter.h"

#include "base/UAppServices.h"
#include "base/UClock.h"
#include "base/UErrors.h"
#include "base/ULog.h"
#include "base/UStrUtils.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertOptions.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "engine/UPrefetchDataReader.h"

namespace mt {

// Leaves totalRows alone, since it is calculated just before this call and the onStart handlers
// can already read it.
void TConvertStatus::Start() {
    convertedRows = 0;
    errorCount = 0;
    messageText.clear();
    errorText.clear();
    startTick = TickCount();
    Fire(onStart, *this);
}

void TConvertStatus::End() {
    endTick = TickCount();
    Fire(onEnd, *this);
}

void TConvertStatus::RaiseError(const std::string& text) {
    errorText = text;
    Fire(onError, *this);
}

void TConvertStatus::RaiseMessage(const std::string& text) {
    messageText = text;
    Fire(onMessage, *this);
}

void TConvertStatus::Progress() { Fire(onProgress, *this); }

// Measures up to the moment of the call, not up to endTick.
double TConvertStatus::Elapsed() const { return TickCount() - startTick; }

void TConvertStatus::CorrectTotal() {
    // With a total of 100, 95 rows converted and no errors, the total becomes 95; after an error
    // the difference is kept.
    if (convertedRows != totalRows && errorCount == 0) totalRows = convertedRows;
}

bool TIterativeConverter::Execute() {
    // The destructor runs Finalize on normal return and on an exception from any step, Init
    // included.
    struct Finally {
        TIterativeConverter& c;
        ~Finally() { c.Finalize(); }
    } finally{*this};
    Init();
    StartConvert();
    dataIndex_ = 0;
    stepName_ = "HasNext";
    while (HasNext() && !ShouldStop()) {
        stepName_ = "ConvertOneRecord";
        ConvertOneRecord();
        stepName_ = "DoAfterConvertOneRecord";
        // Taken before Next, so the index is still that of the row just handled: index 10 with 3
        // errors gives 7. The clamp keeps the count from going negative.
        status_.convertedRows = std::max(0, CurrentIndex() - status_.errorCount);
        status_.Progress();
        // A Stop called by a handler during this pump is seen by ShouldStop before the next row.
        if (const auto& pump = AppHooks().processMessages) pump();
        stepName_ = "Next";
        Next();
        ++dataIndex_;
        stepName_ = "HasNext";
    }
    EndConvert();
    return true;
}

bool TIterativeConverter::ShouldStop() {
    if (stopped_) return true;
    // Zero or less means no limit. With 5 allowed, the sixth error stops the loop, and the row
    // that caused it has already been reported.
    if (allowedErrors_ > 0 && status_.errorCount > allowedErrors_) {
        const std::string message = "Maxinum error count (" + std::to_string(allowedErrors_) + ") exceeded. ";
        TLog::Global().Info(message);
        status_.RaiseMessage(message);
        return true;
    }
    // A known total also bounds the loop: with a total of 10, index 10 is still converted and
    // index 11 stops. A total of -1 sets no bound.
    return status_.totalRows != -1 && !IsTotalUnknown() && CurrentIndex() > status_.totalRows;
}

TGridDataConverter::TGridDataConverter() = default;
TGridDataConverter::~TGridDataConverter() = default;

void TGridDataConverter::Init() {
    auto step = [](const char* name) { TLog::Global().Debug(name); };
    // Cleared before anything can throw, because Finalize also runs after a failed Init and must
    // not touch the objects of an earlier run.
    reader_ = nullptr;
    writer_ = nullptr;
    badFile_ = nullptr;
    step("TGridDataConverter.Init ConvertItem.Prepare");
    item_->Prepare();
    step("TGridDataConverter.Init DataReader");
    reader_ = item_->DataReader();
    step("TGridDataConverter.Init DataWriter");
    writer_ = item_->DataWriter();
    step("TGridDataConverter.Init BadFileCreator");
    badFile_ = &item_->BadFileCreator();
    allowedErrors_ = item_->AllowedErrorCount();
    status_.sourceDescription = reader_->SourceDescription();
    status_.destDescription = writer_->GetDescription();
    TLog::Global().Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    step("TGridDataConverter.Init DataReader.Open");
    reader_->Open();
    step("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    item_->DoAfterDataReaderOpen();
    step("TGridDataConverter.Init BadFileCreator.StartCreate");
    badFile_->StartCreate();
    columnCount_ = reader_->ColumnCount();
}

void TGridDataConverter::CalcTotalRows() {
    status_.totalRows = reader_->TotalRows();
    TLog::Global().Debug("CalcTotalRows: " + std::to_string(status_.totalRows));
}

void TGridDataConverter::StartConvert() {
    stopped_ = false;
    errorLogCount_ = 0;
    CalcTotalRows();
    status_.Start();
    try {
        if (item_->DestOptions()->StartsWriter()) {
            TLog::Global().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            writer_->BeforeWork();
        }
        writer_->SetExpectedRows(status_.totalRows);
        TLog::Global().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // An empty source or one of unknown size is not positioned. The move has to come before
        // the prefetch starts, as the second thread then reads from this same reader.
        if (!reader_->IsTotalUnknown() && reader_->TotalRows() > 0) reader_->GotoIndex(1);
        // The rows are read on a second thread while this one writes them.
        prefetch_ = std::make_unique<TPrefetchDataReader>(reader_, columnCount_, writer_);
        prefetch_->Start();
        // From here on the loop and the bad file must both use the prefetching reader, since the
        // inner one may already be rows ahead of the row being written.
        reader_ = prefetch_.get();
        badFile_->SetReader(reader_);
        TLog::Global().Debug("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& e) {
        ReportException(e.what());
        throw Exception(e.what());
    }
}

// HasNext, Next, CurrentIndex and IsTotalUnknown follow reader_, so during the loop they answer
// for the row being written, not the row being read ahead.
bool TGridDataConverter::HasNext() { return reader_->HasNext(); }
void TGridDataConverter::Next() { reader_->Next(); }
int TGridDataConverter::CurrentIndex() const { return reader_->CurrentIndex(); }
bool TGridDataConverter::IsTotalUnknown() const { return reader_->IsTotalUnknown(); }

// Listeners get every row error with its full report, but the error log takes just the first five
// messages of a run, so a bad source cannot flood it.
void TGridDataConverter::ReportRowError(const std::string& report, const std::string& message) {
    status_.RaiseError(report + "\r\n" + message);
    if (errorLogCount_ < 5) {
        TLog::Global().Error(message);
        ++errorLogCount_;
    }
}

// Does not raise errorCount, so these reports don't count toward the allowed errors. The index is
// 0 when the failure came before there was a reader.
void TGridDataConverter::ReportException(const std::string& message) {
    status_.RaiseError("On record index " + std::to_string(reader_ ? reader_->CurrentIndex() : 0) + ", " + message);
    TLog::Global().Error(message);
}

// Converts the current row value by value, then writes it. The first value that fails ends the row
// before Write, and the exception is turned into a count and a report so that the loop can go on
// to the next row.
void TGridDataConverter::ConvertOneRecord() {
    // The next row's texts, announced a row ahead: what the writer looks up for them is in cache
    // by the time they are written.
    const TPreparedValue* next = prefetch_ ? prefetch_->PrefetchNextRow() : nullptr;
    writer_->NewRecord();
    std::string& value = value_;
    for (int i = 0; i < columnCount_; ++i) {
        // Announced between this row's values, so that fetches start one after another.
        if (next) writer_->Prefetch(i, next[i]);
        try {
            reader_->FilteredValueTo(i, value);
        } catch (const std::exception& e) {
            TLog::Global().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + std::to_string(i) +
                                 ")");
            ++status_.errorCount;
            ReportRowError("Read Data Error, at: " + reader_->PositionText(), e.what());
            // A read failure leaves no record in the bad file, unlike the set and write failures
            // below.
            return;
        }
        try {
            // Passes along what the prefetch prepared for this column together with the text
            // itself.
            if (prefetch_) writer_->SetPreparedValue(i, value, prefetch_->Prepared(i));
            else writer_->SetValue(i, value);
        } catch (const std::exception& e) {
            TLog::Global().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) + ")");
            ++status_.errorCount;
            ReportRowError("Set Value Error, at " + reader_->PositionText() + ", Col: " + std::to_string(i) + " [" +
                               reader_->ColumnName(i) + "]" + ", Value: " + value,
                           e.what());
            badFile_->WriteBadRecord();
            return;
        }
    }
    try {
        writer_->Write();
    } catch (const std::exception& e) {
        // Tested before the increment, and errorCount includes read and set failures too: counts 0
        // to 19 log the details, 20 logs one closing line, and later ones stay out of the debug
        // log.
        if (status_.errorCount < 20)
            TLog::Global().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + reader_->PositionText() +
                                 ": " + e.what());
        else if (status_.errorCount == 20)
            TLog::Global().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        ++status_.errorCount;
        std::string report = "Write Data Error, at: " + reader_->PositionText() + "\r\n";
        // A failed write can't be tied to one column, so the report lists every value, trimmed,
        // with its length in characters rather than bytes.
        for (int i = 0; i < columnCount_; ++i) {
            const std::string v = Trim(reader_->Value(i));
            report +=
                "Col: " + std::to_string(i) + "  Value: " + v + "  Length: " + std::to_string(Utf8Length(v)) + "\r\n";
        }
        ReportRowError(report, e.what());
        badFile_->WriteBadRecord();
    }
}

void TGridDataConverter::EndConvert() {
    try {
        if (item_->DestOptions()->EndsWriter()) {
            TLog::Global().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
            writer_->AfterWork();
        }
        TLog::Global().Debug("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& e) {
        // The writer could not finish (the workbook was not saved): the item failed, whatever
        // its rows did.
        ReportException(e.what());
        // Leaves before End, so onEnd does not fire for an item whose writer failed to finish.
        throw Exception(e.what());
    }
    if (badFile_->Written()) ReportException("Please see the Bad File: " + badFile_->FileName() + ".");
    // A run ended by Stop keeps its original total, so the rows not reached remain visible in the
    // status.
    if (!stopped_) status_.CorrectTotal();
    status_.End();
}

// The order matters: the second thread is stopped before the inner reader is used again, and the
// bad file is handed that reader before the prefetching one is destroyed, so it never holds a
// dangling pointer. The null checks cover runs that failed early in Init.
void TGridDataConverter::Finalize() {
    if (prefetch_) {
        prefetch_->Stop();
        reader_ = prefetch_->Inner();
        if (badFile_) badFile_->SetReader(reader_);
        prefetch_.reset();
    }
    if (badFile_) badFile_->Finish();
    if (reader_) reader_->Close();
}

}  // namespace mt
