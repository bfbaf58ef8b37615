/*
 * Links the source's reader to the destination's writer for one item and checks that they fit.
 * Prepare must come first, as it sets the reader and writer that DoAfterDataReaderOpen uses once
 * the reader is open.
 */
#include "engine/UConvertItem.h"

#include <cstdio>

#include "base/UErrors.h"
#include "base/ULog.h"
#include "db/USqliteConnection.h"
#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UDataReader.h"

namespace mt {

namespace {
void Step(const char* name) { TLog::Global().Debug(name); }
}  // namespace

TConvertItem::TConvertItem() = default;
TConvertItem::~TConvertItem() = default;

// Without misc options no failed row is tolerated.
int TConvertItem::AllowedErrorCount() const { return misc_ ? misc_->errorsToAllow : 0; }

void TConvertItem::Prepare() {
    Step("SourceOptions.PrepareConvert");
    TLog::GetLogger("cmdline").Info("SourceOptions.PrepareConvert");
    source_->PrepareConvert();
    Step("SourceOptions.DataReader");
    rowWindow_.reset();
    reader_ = source_->DataReader();
    // Only the first item of a shared destination fetches the writer. Later items keep writer_
    // from the earlier Prepare on this object, so the first item must be prepared before them.
    if (dest_->StartsWriter()) {
        Step("DestOptions.PrepareConvert");
        dest_->PrepareConvert();
        Step("DestOptions.DataWriter");
        writer_ = dest_->DataWriter();
    }
    Step("ConfigDataReaderWithConvertRowsSelectOptions");
    if (rowsSelect_ && rowsSelect_->IsPart()) {
        const int skip = rowsSelect_->skipRows, load = rowsSelect_->loadRows;
        // The reader is not open yet: its rows are counted for the check.
        const int total = reader_->CountRows();
        // With 10 rows, skipping 10 fails and skipping 9 leaves one. A count of 0 passes, so an
        // empty source is no error here.
        if (total > 0 && total <= skip)
            throw Exception("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" + std::to_string(total) +
                            ")");
        // The window takes its first row counted from 1: skipping 10 rows starts at row 11.
        rowWindow_ = std::make_unique<TPartRowDataReader>(reader_, skip + 1, load);
        reader_ = rowWindow_.get();
    }
    if (writer_->NeedInitBySourceTableStruct()) {
        Step("FDataWriter.InitBySourceTableStruct");
        writer_->InitBySourceTableStruct(source_->TableStruct());
    }
    if (readSample_ && writer_->NeedReadSourceSample()) {
        Step("FDataWriter.ReadSourceSample");
        writer_->ReadSourceSample(source_->SampleRows());
    }
    TLog::Global().Debug(MaskSqlKeys(source_->GetDescription()));
    TLog::Global().Debug(dest_->GetDescription());
    TLog::Global().Debug(reader_->GetDescription());
    TLog::Global().Debug(writer_->LogDescription());
}

void TConvertItem::DoAfterDataReaderOpen() {
    badFile_.Init(reader_);
    const int r = reader_->ColumnCount();
    const int w = static_cast<int>(writer_->Columns().size());
    // Fewer source columns than destination columns are accepted; a surplus would have nowhere to
    // go.
    if (r > w) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
                      "SourceOptions.OriginColumnCount: %d. ",
                      r, w, source_->SelectedColumnCount(), source_->OriginColumnCount());
        throw Exception(buf);
    }
}

}  // namespace mt
