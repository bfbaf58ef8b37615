#pragma once
// A read-only view of an existing workbook file: its non-empty sheets, their row counts and first
// rows.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mt {

class TXLSReadWriteII5;

class TExcelObject {
public:
    virtual ~TExcelObject() = default;
    // Reads the file and lists its sheets that have rows; raises "Can not read file …" on failure.
    void Load(const std::string& fileName);

    const std::string& FileName() const { return fileName_; }
    const std::vector<std::string>& SheetNames() const { return sheetNames_; }
    const std::map<std::string, int>& RowCounts() const { return rowCounts_; }
    const std::map<std::string, std::vector<std::string>>& HeaderRows() const { return headerRows_; }
    int TotalRows() const { return totalRows_; }

    virtual void Open() = 0;
    virtual bool IsEmptySheet(int i) = 0;
    virtual void ListSheets() = 0;
    virtual void AfterListSheets() {}
    virtual int RowCount(int i) = 0;
    virtual std::vector<std::string> HeaderRow(int i) = 0;
    virtual void SetCurrentSheet(int i) { currentSheet_ = i; }
    virtual void BeforeRead() {}
    virtual void AfterRead() {}
    // Row and column count from 1.
    virtual std::string CellValue(int row, int col) = 0;
    virtual std::string CellText(int row, int col) = 0;
    virtual std::string CellFormattedText(int row, int col) = 0;

protected:
    std::string fileName_;
    int currentSheet_ = 0;
    std::vector<std::string> sheetNames_;
    std::map<std::string, int> rowCounts_;
    std::map<std::string, std::vector<std::string>> headerRows_;
    int totalRows_ = 0;
};

class TNativeExcelObject : public TExcelObject {
public:
    TNativeExcelObject();
    ~TNativeExcelObject() override;
    void Open() override;
    bool IsEmptySheet(int i) override;
    void ListSheets() override;
    int RowCount(int i) override;
    std::vector<std::string> HeaderRow(int i) override;
    std::string CellValue(int row, int col) override { return CellText(row, col); }
    std::string CellText(int row, int col) override;
    std::string CellFormattedText(int row, int col) override { return CellText(row, col); }

    // The text of a cell as the component gives it: text, number, "TRUE"/"FALSE", error name.
    static std::string CellTextOf(const TXLSReadWriteII5& book, int sheet, int col, int row);

private:
    std::unique_ptr<TXLSReadWriteII5> book_;
};

}  // namespace mt
