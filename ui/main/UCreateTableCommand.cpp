/*
 * Runs the create-table dialog for a caller and hands back what the user did. Both
 * TNewTableCreator and ShowTableStruct make a creator for the factory's database type and lend it
 * the factory's executor and dictionary. The first goes through TCreateTableCommand with an empty
 * helper, the second fills a view-only dialog from the dictionary.
 */
#include "ui/main/UCreateTableCommand.h"

#include <memory>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UTableCreator.h"

namespace mt::ui {

bool TCreateTableCommand::Execute(QWidget* parent) {
    TCreateTableDlg dlg(parent);
    // The creator goes in before the helper's data: SetTableName and SetInitialColumns clean names
    // through it and would only trim them without one.
    dlg.SetCreator(creator_);
    dlg.SetDictionary(dictionary_);
    if (helper_) {
        dlg.SetTableName(helper_->tableName);
        dlg.SetInitialColumns(&helper_->columns);
    }
    dlg.exec();
    tableName_ = dlg.GetTableName();
    return dlg.Created();
}

bool TNewTableCreator::Execute(QWidget* parent, TDBObjectFactory& factory) {
    TTableCreateHelper helper;
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(factory.GetDBType());
    creator->SetExecutor(&factory.GetSqlExecutor());
    TCreateTableCommand command;
    command.SetDictionary(&factory.GetDictionary());
    command.SetHelper(&helper);
    command.SetCreator(creator.get());
    const bool created = command.Execute(parent);
    tableName_ = command.TableName();
    return created;
}

void ShowTableStruct(QWidget* parent, TDBObjectFactory& factory, const std::string& schema, const std::string& table) {
    const std::unique_ptr<TTableInfo> info = factory.GetDictionary().GetTableInfo(schema, table);
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(factory.GetDBType());
    creator->SetExecutor(&factory.GetSqlExecutor());
    TCreateTableDlg dlg(parent);
    dlg.SetViewOnly(true);
    dlg.SetCreator(creator.get());
    dlg.SetDictionary(&factory.GetDictionary());
    dlg.LoadTableInfo(*info);
    dlg.exec();
}

}  // namespace mt::ui
