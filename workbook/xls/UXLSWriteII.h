#pragma once
// Writes the model in Excel 97 mode as an XLS workbook: the carried streams and storages first,
// then the workbook stream (BIFF8 "Workbook"; "Book" for a workbook read from an Excel 5 file), or
// a plain record file for one read from a BIFF4 file. The globals list is walked entry by entry,
// placeholders filled from the model, then each sheet's list; BOUNDSHEET positions are patched.
#include <string>

namespace mt {

class TXLSReadWriteII5;

class TXLSWriteII {
public:
    explicit TXLSWriteII(TXLSReadWriteII5& book);
    void Write(const std::string& fileName);
    // The workbook stream alone.
    std::string WorkbookStream();

private:
    TXLSReadWriteII5& book_;
};

}  // namespace mt
