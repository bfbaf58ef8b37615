#pragma once
// Row destinations: the writer contract, the file-writer base (date macros in names, folders),
// the delimited text writer, and the bad-row file that keeps the source rows that failed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UDateFormatParser.h"
#include "engine/UTableStruct.h"

namespace mt {

class TDataReader;

// What a writer works out from one value alone (a number parsed, a text hashed), ahead of time on
// the thread that reads the rows; only the writer that made it reads it.
struct TPreparedValue {
    double number = 0;
    std::uint32_t hash = 0;
    std::uint8_t kind = 0;  // 0: nothing was worked out
};

class TDataWriter {
public:
    virtual ~TDataWriter() = default;
    virtual std::string ClassName() const { return "TDataWriter"; }

    virtual const std::vector<std::string>& Columns() const = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    // The rows the item about to run has (-1 when unknown): a hint for sizing, possibly wrong.
    virtual void SetExpectedRows(int /*rows*/) {}
    // Works out what it can from the value for column i alone. Called on another thread while rows
    // are written, so it reads only what BeforeWork fixed.
    virtual void Prepare(int /*i*/, std::string_view /*text*/, TPreparedValue& /*out*/) const {}
    // A hint that a value Prepare took is about to be written in column i: a writer may start
    // fetching what it will look up. Nothing is written.
    virtual void Prefetch(int /*i*/, const TPreparedValue& /*prepared*/) {}
    virtual void NewRecord() {}
    virtual void SetValue(int /*i*/, const std::string& /*text*/) {}
    // SetValue, with what Prepare worked out from the same text.
    virtual void SetPreparedValue(int i, const std::string& text, const TPreparedValue& /*prepared*/) {
        SetValue(i, text);
    }
    virtual void Write() {}
    virtual std::string GetDescription() const { return {}; }
    virtual bool NeedInitBySourceTableStruct() const { return true; }
    virtual void InitBySourceTableStruct(const TTableStruct& /*tableStruct*/) {}
    virtual bool NeedReadSourceSample() const { return false; }
    virtual void ReadSourceSample(const TSampleRows& /*samples*/) {}

    // "DataWriter class " + class name + CR LF + " Desc: " + description.
    std::string LogDescription() const { return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDescription(); }
};

class TFileWriter : public TDataWriter {
public:
    std::string ClassName() const override { return "TFileWriter"; }
    const std::vector<std::string>& Columns() const override { return columns_; }
    std::string GetDescription() const override { return "To File: " + actualFileName_; }
    void InitBySourceTableStruct(const TTableStruct& tableStruct) override;

    // Stores the name and its expansion of "#yyyy#" … "#ss#".
    void SetFileName(const std::string& name);
    const std::string& FileName() const { return fileName_; }
    const std::string& ActualFileName() const { return actualFileName_; }
    void SetEncoding(const std::string& name) { encoding_ = name; }
    void SetColumns(const std::vector<std::string>& columns) { columns_ = columns; }
    void SetSourceColumns(const std::vector<std::string>& columns) { sourceColumns_ = columns; }
    // Creates every missing folder of the actual file name.
    void EnsureFolder() const;
    TFieldType SourceColumnType(int i) const;

protected:
    std::vector<std::string> columns_;
    std::vector<std::string> sourceColumns_;
    std::vector<std::pair<std::string, TFieldType>> sourceTypes_;
    std::string encoding_;
    std::string fileName_;
    std::string actualFileName_;
    std::string tableName_;
};

// A text file in one of the encodings: "UTF-8 + BOM", "Unicode", "Unicode Big Endian", "ANSI",
// names containing "UTF-8", and UTF-16 little-endian for any other name.
class TFlatFileWriter : public TFileWriter {
public:
    ~TFlatFileWriter() override;
    std::string ClassName() const override { return "TFlatFileWriter"; }

protected:
    // Keeps an existing file as ".bak", creates the file and writes the encoding's leading bytes.
    void OpenFile();
    void CloseFile();
    void WriteText(const std::string& utf8);

private:
    std::FILE* file_ = nullptr;
    enum class Enc { Utf8, Utf16LE, Utf16BE } enc_ = Enc::Utf8;
};

class TTxtWriter : public TFlatFileWriter {
public:
    std::string ClassName() const override { return "TTxtWriter"; }
    void BeforeWork() override;
    void AfterWork() override { CloseFile(); }
    void NewRecord() override { line_.clear(); }
    void SetValue(int i, const std::string& text) override;
    void Write() override { WriteText(line_ + "\r\n"); }

    std::string separator = ",";
    char quote = '"';
    bool header = false;
    bool quoteAll = true;
    bool flattenLineBreaks = true;
    bool trailingSeparator = false;

private:
    std::string line_;
};

// Copies the source rows that failed to a UTF-8 comma-separated file beside the documents; the file
// exists after an item only when that item wrote a row to it.
class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();
    void Init(TDataReader* reader);
    // The reader whose current row a bad record copies (Init's, or one serving the same rows).
    void SetReader(TDataReader* reader) { reader_ = reader; }
    void StartCreate() { written_ = false; }
    // Never raises: failures are logged.
    void WriteBadRecord();
    void Finish();
    bool Written() const { return written_; }
    const std::string& FileName() const { return fileName_; }

private:
    std::unique_ptr<TTxtWriter> writer_;
    TDataReader* reader_ = nullptr;
    int columnCount_ = 0;
    std::string fileName_;
    bool open_ = false;
    bool written_ = false;
};

}  // namespace mt
