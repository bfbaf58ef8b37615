#pragma once
// The object tree's "Create Table" and "View Table Struct": the create-table dialog bound to the
// open database's dictionary and a table creator of its type.
#include <string>

#include "ui/main/UCreateTableDlg.h"

class QWidget;

namespace mt {
class TDBDictionary;
class TDBObjectFactory;
class TTableCreator;
}  // namespace mt

namespace mt::ui {

// What a new table starts with: its name and its columns (name and proposed type).
class TTableCreateHelper {
public:
    std::string tableName;
    TInitialColumns columns;
};

class TCreateTableCommand {
public:
    // None owned.
    void SetDictionary(TDBDictionary* dictionary) { dictionary_ = dictionary; }
    void SetHelper(TTableCreateHelper* helper) { helper_ = helper; }
    void SetCreator(TTableCreator* creator) { creator_ = creator; }

    // Shows the dialog modally; true when a table was created.
    bool Execute(QWidget* parent);
    // The table name as typed in the dialog.
    const std::string& TableName() const { return tableName_; }

private:
    TDBDictionary* dictionary_ = nullptr;
    TTableCreateHelper* helper_ = nullptr;
    TTableCreator* creator_ = nullptr;
    std::string tableName_;
};

class TNewTableCreator {
public:
    // A new table in the factory's database, from an empty dialog; true when one was created.
    bool Execute(QWidget* parent, TDBObjectFactory& factory);
    const std::string& TableName() const { return tableName_; }

private:
    std::string tableName_;
};

// The structure of an existing table, in the dialog's view-only mode.
void ShowTableStruct(QWidget* parent, TDBObjectFactory& factory, const std::string& schema, const std::string& table);

}  // namespace mt::ui
