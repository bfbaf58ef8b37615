#pragma once
// "Create Table": describes a new table (columns with their marks, indexes), shows the SQL the
// creator makes of it and creates it; in view-only mode it shows an existing table's structure.
#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/UDBDictionary.h"
#include "db/UTableDesign.h"

class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class CreateTableDlg;
}

namespace mt {
class TTableCreator;
}

namespace mt::ui {

class TSqlMessageForm;

// Initial columns of a new table: name and proposed type.
using TInitialColumns = std::vector<std::pair<std::string, std::string>>;

class TCreateTableDlg : public QDialog {
    Q_OBJECT
public:
    // Columns of the "Columns" grid and of the "Indexes" grid.
    enum { colFieldName, colDataType, colDefault, colNotNull, colPrimaryKey, colAutoIncrement };
    enum { colIndexName, colIndexColumns, colIndexType };

    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    // Not owned; must outlive the dialog's use of it.
    void SetCreator(TTableCreator* creator);
    void SetDictionary(TDBDictionary* dictionary);
    void SetTableName(const std::string& text);
    // One row per column, with the proposed type remembered for "Auto Detect" (not owned).
    void SetInitialColumns(const TInitialColumns* columns);
    void LoadTableInfo(const TTableInfo& info);
    void SetViewOnly(bool viewOnly);
    bool IsViewOnly() const { return viewOnly_; }
    std::string GetTableName() const;
    // Whether the last "OK" created the table.
    bool Created() const { return created_; }

    // The description the grids give, as the creator reads it.
    TTableInfo TableInfoFromGrids() const;
    // A name not yet in the columns grid (compared without case), made as the grid makes it.
    std::string UniqueFieldName(const std::string& name) const;

    // The dialog's commands, as its buttons and lists run them.
    void ApplyFieldType(const QString& entry);
    void InsertColumn();
    void DeleteColumn();
    void InsertIndex();
    void DeleteIndex();
    void ViewSql();
    void ViewForm();
    void Ok();

    TSqlMessageForm* SqlMessageForm() const { return sqlMessage_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the form cannot say: the grids' widths and editors, the View menu, the commands.
    void SetUpControls();
    // "Create Table", or the structure shown and its table.
    void UpdateTitle();
    static void SetRowEditable(QTableWidget* grid, int row, bool editable);
    void AddColumnRow(int row, const std::string& name, const std::string& type, const std::string& defaultText,
                      bool notNull, bool primaryKey, bool autoIncrement);
    void AddIndexRow(int row, const std::string& name, const std::string& columns, const std::string& type);
    void OnColumnItemChanged(QTableWidgetItem* item);
    // The grids as typed, trimmed.
    TTableDesign DesignFromGrids() const;
    // Runs the checks; the first failure is shown and its cell selected.
    bool CheckInput();
    void Fail(const std::string& message, QTableWidget* grid, int row, int column);
    void CreateTable();

    TTableCreator* creator_ = nullptr;
    TDBDictionary* dictionary_ = nullptr;
    const TInitialColumns* initialColumns_ = nullptr;
    // Column name = the type first proposed for it.
    std::map<std::string, std::string> proposedTypes_;
    TSqlMessageForm* sqlMessage_ = nullptr;
    bool viewOnly_ = false;
    bool created_ = false;
    bool fitted_ = false;
    // Read by the creator while it builds.
    TTableInfo info_;

    std::unique_ptr<::Ui::CreateTableDlg> ui_;
};

}  // namespace mt::ui
