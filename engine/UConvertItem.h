#pragma once
// One source-destination pair ready to run: prepares the reader and writer in a fixed order.
#include <memory>
#include <string>

#include "engine/UDataWriter.h"

namespace mt {

class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataReader;

class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();

    void Prepare();
    // After the reader has opened: the bad-row file set-up and the column-count check.
    void DoAfterDataReaderOpen();

    int AllowedErrorCount() const;
    TDataReader* DataReader() const { return reader_; }
    TDataWriter* DataWriter() const { return writer_; }
    TBadFileCreator& BadFileCreator() { return badFile_; }
    TSourceOptions* SourceOptions() const { return source_; }
    TDestOptions* DestOptions() const { return dest_; }

    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
    TConvertRowsSelectOptions* rowsSelect_ = nullptr;
    TConvertMiscOptions* misc_ = nullptr;
    bool readSample_ = false;

private:
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    std::unique_ptr<TDataReader> rowWindow_;
    TBadFileCreator badFile_;
};

}  // namespace mt
