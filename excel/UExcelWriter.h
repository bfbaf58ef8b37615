#pragma once
// The row destination for Excel workbooks: decides which sheet each row goes to, starts a new
// sheet when one is full, and handles an existing destination file (back it up, replace it, or
// add to it). Every value arrives as text; numeric columns become number cells.
#include <memory>
#include <string>
#include <vector>

#include "engine/UDataWriter.h"

namespace mt {

class TXLSReadWriteII5;

class TExcelWriter : public TFileWriter {
public:
    std::string ClassName() const override { return "TExcelWriter"; }

    void BeforeWork() override;
    void SetValue(int i, const std::string& text) override;
    void Write() override;
    void AfterWork() override { SaveWorkbook(); }

    // Configuration, from the export options.
    void SetSheetName(const std::string& name);
    void SetRecordsPerSheet(int records) { recordsPerSheet_ = records; }
    void SetSaveType(const std::string& saveType) { saveType_ = saveType; }
    // Keeps an existing destination as ".bak": moved away when replacing it, else copied.
    void BackupExistingFile(bool replaceExistFile);

    // ".xlsx", ".xlsb" and ".xlsm" (case counts) are the XLSX kind; everything else is XLS.
    static bool IsXlsxKind(const std::string& fileName);
    int RecordsPerSheet() const { return recordsPerSheet_; }
    const std::string& CurrentSheetName() const { return sheetName_; }

protected:
    virtual void AppendToSheet() = 0;
    virtual void DeleteSheet() = 0;
    virtual void AddSheet() = 0;
    virtual void ClearWorkbook() {}
    virtual void SelectSheet() = 0;
    virtual void WriteCell(int i, const std::string& text) = 0;
    virtual void EndRow() {}
    virtual void OpenWorkbook() = 0;
    virtual void SaveWorkbook() = 0;

    std::string baseName_;
    std::string sheetName_;
    int sheetNumber_ = 1;
    int recordsPerSheet_ = 0;
    std::string saveType_;
    int rowCounter_ = 0;
    bool newSheetPending_ = false;
    bool typedValues_ = false;
    bool newFile_ = false;
};

class TDirectExcelWriter : public TExcelWriter {
public:
    TDirectExcelWriter();
    ~TDirectExcelWriter() override;
    std::string ClassName() const override { return "TDirectExcelWriter"; }

protected:
    void AppendToSheet() override;
    void DeleteSheet() override;
    void AddSheet() override;
    void ClearWorkbook() override;
    void SelectSheet() override;
    void WriteCell(int i, const std::string& text) override;
    void OpenWorkbook() override;
    void SaveWorkbook() override;

private:
    void RefreshSheetNames();
    int IndexOf(const std::string& name) const;

    std::unique_ptr<TXLSReadWriteII5> book_;
    std::vector<std::string> sheetNames_;
    int sheetIndex_ = -1;
    std::vector<bool> numericColumns_;
};

}  // namespace mt
