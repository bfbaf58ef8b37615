/*
 * Connects the wizard's source pages to the session options: a table picked by schema and name, a
 * query, or another source controller wrapped together with a grid of sample rows. Views read and
 * check the widgets, while controllers copy values between a view and the options object handed
 * down through SetOptions(). A change in the schema part refills the table list; a change in the
 * table or query part is passed up through DoChange(). A part has no view until its InitUI() has
 * run, and without options of a fitting class its updates do nothing.
 */
#include "ui/wizard/USourceController.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "base/UErrors.h"
#include "base/UStrUtils.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "session/USourceSetOptions.h"
#include "session/UTableSourceOptions.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UMessages.h"
#include "ui/wizard/UQuerySourceUIPackage.h"
#include "ui/wizard/UShowDataSourceUIPackage.h"
#include "ui/wizard/UTableSourceUIPackage.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

namespace {

// The logged-on database's dictionary, or null while nobody is logged on.
TDBDictionary* Dictionary() {
    // No factory and a closed connection both give null, so callers treat them alike: the lists
    // stay empty and no name is found.
    TDBObjectFactory* db = SourceDBFactory();
    if (!db || !db->GetConnection().Connected()) return nullptr;
    return &db->GetDictionary();
}

QStringList ToList(const std::vector<std::string>& names) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(names.size()));
    for (const auto& n : names) list << QString::fromStdString(n);
    return list;
}

}  // namespace

// Schema.

TSourceSchemaView::TSourceSchemaView(TSourceSchemaUIPackage& package) : package_(package) {
    QComboBox* combo = package.cbbSourceSchema;
    WatchEvent(combo);
    WatchEvent(package.chkShowViews);
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { DoChange(combo); });
    connect(package.chkShowViews, &QCheckBox::toggled, this, [this, &package] { DoChange(package.chkShowViews); });
    TDBDictionary* dictionary = Dictionary();
    const std::vector<std::string> schemas = dictionary ? dictionary->GetSchemaNames() : std::vector<std::string>{};
    if (schemas.empty()) {
        // A database without schemas: only "Show Views" is left, where the list was.
        package.lblSourceSchema->hide();
        // Schema() tests this hidden state and then returns an empty name, which the table list
        // reads as the default schema.
        combo->hide();
        return;
    }
    // The change handlers are already connected, so without the blocker filling the list and
    // choosing the default schema would look like a choice by the user.
    const QSignalBlocker blocker(combo);
    combo->addItems(ToList(schemas));
    combo->setCurrentText(QString::fromStdString(dictionary->GetDefaultSchema()));
}

bool TSourceSchemaView::Validate() {
    QComboBox* combo = package_.cbbSourceSchema;
    // A box without entries passes, as there is no schema to choose from; once there are entries,
    // an empty text is refused.
    if (combo->count() > 0 && combo->currentText().isEmpty()) return Refuse(combo, "choice or input schema name");
    return true;
}

void TSourceSchemaView::SelectSchema(const std::string& name) {
    QComboBox* combo = package_.cbbSourceSchema;
    // Without a list there is nothing to compare with, so the name is ignored and no message
    // appears.
    if (combo->count() == 0) return;
    // findText() heeds letter case by default: "Main" is not found when the list holds "main".
    const int index = combo->findText(QString::fromStdString(name));
    if (index < 0) {
        ShowRefusal(combo, "Source DB Schema: \"" + name + "\" not exists.");
        // Leaves the box empty, so that Validate() refuses the page until a schema is chosen or
        // typed.
        combo->setCurrentIndex(-1);
        combo->setEditText({});
        return;
    }
    combo->setCurrentIndex(index);
}

std::string TSourceSchemaView::Schema() const {
    // isHidden() tells of the box itself. isVisible() would also be false while the page around it
    // is not on screen, and the chosen schema would then be lost.
    return package_.cbbSourceSchema->isHidden() ? std::string() : package_.cbbSourceSchema->currentText().toStdString();
}
bool TSourceSchemaView::ShowViews() const { return package_.chkShowViews->isChecked(); }
void TSourceSchemaView::SetShowViews(bool show) { package_.chkShowViews->setChecked(show); }

void TSourceSchemaController::InitUI() {
    SetView(std::make_unique<TSourceSchemaView>(PackageAs<TSourceSchemaUIPackage>()));
}

// Keeps pointers straight into the options object, so that object has to live until the next
// SetOptions() call. Null or an options class without a schema leaves both pointers null, and
// UpdateView() and UpdateOptions() then return at once.
void TSourceSchemaController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // Shared by the table page and the set's choice page: either options class keeps a schema.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(options)) {
        schema_ = &table->schema;
        showViews_ = &table->showViews;
    } else if (auto* choice = dynamic_cast<TSchemaChoiceOptions*>(options)) {
        schema_ = &choice->schema;
        showViews_ = &choice->showViews;
    } else {
        schema_ = nullptr;
        showViews_ = nullptr;
    }
}

void TSourceSchemaController::UpdateView() {
    if (!schema_) return;
    SchemaView()->SelectSchema(*schema_);
    SchemaView()->SetShowViews(*showViews_);
}

void TSourceSchemaController::UpdateOptions() {
    if (!schema_) return;
    *schema_ = SchemaView()->Schema();
    *showViews_ = SchemaView()->ShowViews();
}

// Table.

TSourceTableView::TSourceTableView(TSourceTableUIPackage& package) : package_(package) {
    QComboBox* combo = package.cbbSourceTable;
    WatchEvent(combo);
    // A name being typed is not a table yet: it is taken once it matches a listed one, or when the
    // user leaves the box with the name of a table or view; never a query per keystroke.
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo](const QString& text) {
        // MatchFixedString ignores letter case, so typing "ORDERS" counts as soon as it equals a
        // listed "orders".
        if (combo->findText(text, Qt::MatchFixedString) >= 0) DoChange(combo);
    });
    if (QLineEdit* edit = combo->lineEdit()) {
        connect(edit, &QLineEdit::editingFinished, this, [this, combo] {
            const QString text = combo->currentText();
            // Only names outside the list are handled here, such as a view while views are hidden;
            // a listed name was already reported by the handler above and would otherwise be
            // reported twice.
            if (combo->findText(text, Qt::MatchFixedString) < 0 && Exists(text.toStdString())) DoChange(combo);
        });
    }
    // schema_ is still empty and showViews_ false, so this first list holds the tables of the
    // default schema.
    FillTables();
}

bool TSourceTableView::Validate() {
    QComboBox* combo = package_.cbbSourceTable;
    const QString text = combo->currentText();
    if (text.isEmpty()) return Refuse(combo, "choice or input table name");
    // The list is tried first, so the dictionary is queried only for a name that is not in it.
    if (combo->findText(text, Qt::MatchFixedString) < 0 && !Exists(text.toStdString()))
        return Refuse(combo, "Source DB Table: \"" + text.toStdString() + "\" not exists.");
    return true;
}

bool TSourceTableView::Exists(const std::string& name) const {
    TDBDictionary* dictionary = Dictionary();
    // While nobody is logged on no name can be confirmed, and Validate() refuses whatever is not
    // listed.
    if (!dictionary) return false;
    const std::string schema = schema_.empty() ? dictionary->GetDefaultSchema() : schema_;
    // Views count even while the list hides them: a view exports either way.
    for (const auto& names : {dictionary->GetTableNames(schema), dictionary->GetViewNames(schema)})
        for (const std::string& n : names)
            if (SameText(n, name)) return true;
    return false;
}

void TSourceTableView::SetSchema(const std::string& schema) {
    if (schema == schema_) return;
    schema_ = schema;
    FillTables();
}

void TSourceTableView::SetShowViews(bool show) {
    // The owner sends the schema and this setting together after either one changes, so this test
    // keeps a mere change of schema from querying the dictionary twice.
    if (show == showViews_) return;
    showViews_ = show;
    FillTables();
}

// Rebuilds the list but keeps the text of an editable box, even if the new list lacks it. With
// "orders" in the box and a schema that holds only "items", the index becomes -1 and "orders"
// stays for Validate() to judge.
void TSourceTableView::FillTables() {
    QComboBox* combo = package_.cbbSourceTable;
    // Read before clear(), which empties the box.
    const QString remembered = combo->currentText();
    std::vector<std::string> names;
    if (TDBDictionary* dictionary = Dictionary()) {
        const std::string schema = schema_.empty() ? dictionary->GetDefaultSchema() : schema_;
        names = dictionary->GetTableNames(schema);
        if (showViews_) {
            const auto views = dictionary->GetViewNames(schema);
            names.insert(names.end(), views.begin(), views.end());
        }
    }
    // During the refill the box may pass through an empty text and the first entry; blocked,
    // neither reaches the change handler as a chosen table.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(ToList(names));
    const int index = combo->findText(remembered);
    // Set even when it is -1: filling an empty box can select its first entry, and a table nobody
    // chose would then stand there.
    combo->setCurrentIndex(index);
    if (index < 0) combo->setEditText(remembered);
}

// Unlike SelectSchema(), a name that is not found leaves the box as it was after the message.
void TSourceTableView::SelectTable(const std::string& name) {
    QComboBox* combo = package_.cbbSourceTable;
    const int index = combo->findText(QString::fromStdString(name));
    if (index < 0) {
        ShowRefusal(combo, "Source DB Table: \"" + name + "\" not exists.");
        return;
    }
    combo->setCurrentIndex(index);
}

std::string TSourceTableView::Table() const { return package_.cbbSourceTable->currentText().toStdString(); }

void TSourceTableController::InitUI() {
    SetView(std::make_unique<TSourceTableView>(PackageAs<TSourceTableUIPackage>()));
}

void TSourceTableController::UpdateView() {
    auto* options = OptionsIfSet<TTableSourceOptions>();
    if (!options) return;
    // The schema and the view setting come first because they decide which names are listed, and
    // SelectTable() finds only listed names.
    TableView()->SetSchema(options->schema);
    TableView()->SetShowViews(options->showViews);
    // A new session has no table yet: nothing to look for.
    if (!options->table.empty()) TableView()->SelectTable(options->table);
}

void TSourceTableController::UpdateOptions() {
    auto* options = OptionsIfSet<TTableSourceOptions>();
    if (!options) return;
    // The schema is not written here: the schema part stores it in the same options object.
    options->table = TableView()->Table();
    options->showViews = TableView()->ShowViews();
}

// AddSubController() takes over both parts, so schema_ and table_ are plain pointers that own
// nothing and must not be deleted.
TTableSourceController::TTableSourceController()
    : schema_(static_cast<TSourceSchemaController*>(AddSubController(std::make_unique<TSourceSchemaController>()))),
      table_(static_cast<TSourceTableController*>(AddSubController(std::make_unique<TSourceTableController>()))) {}

void TTableSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TTableSourceUIPackage>();
    package.SetSetType(setType_);
    schema_->BindUI(&package.schema);
    table_->BindUI(&package.table);
    // A schema change ends here: it refills the table list, whose signals are blocked meanwhile,
    // and does not call DoChange() itself.
    schema_->SetOnChange([this](QObject*) {
        table_->TableView()->SetSchema(schema_->SchemaView()->Schema());
        table_->TableView()->SetShowViews(schema_->SchemaView()->ShowViews());
    });
    table_->SetOnChange([this](QObject* sender) {
        // The item name is set before the change goes up, so listeners that read it from the
        // options find the new one.
        if (auto* options = OptionsIfSet<TSourceOptions>()) options->SetItemName(table_->TableView()->Table());
        DoChange(sender);
    });
}

void TTableSourceController::SetOptions(TDataConvertModel* options) {
    TSourceController::SetOptions(options);
    // Both parts get the same object, so the schema stored by one is the schema the other reads in
    // its UpdateView().
    schema_->SetOptions(options);
    table_->SetOptions(options);
}

void TTableSourceController::SetItemName(const std::string& name) {
    if (auto* options = OptionsIfSet<TTableSourceOptions>()) {
        options->SetItemName(name);
        options->table = name;
    }
    // The name may arrive before the page is bound. The options have it by then, and the list is
    // moved only if there is a view.
    if (table_->TableView()) table_->TableView()->SelectTable(name);
}

// Query.

TSourceQueryView::TSourceQueryView(TSourceQueryUIPackage& package) : package_(package) {
    WatchEvent(package.edtSql);
    // Typing runs nothing; leaving the box reads the new text's fields, as Next does.
    package.edtSql->installEventFilter(this);
    if (package.btnGetFields) {
        WatchEvent(package.btnGetFields);
        // A click reads the fields even if the text is unchanged, and a failure is shown because
        // quiet is false.
        connect(package.btnGetFields, &QPushButton::clicked, this, [this] { ReadFields(false); });
    }
}

bool TSourceQueryView::Validate() {
    // A text of only blanks, tabs and line breaks counts as empty and is refused before anything
    // is run.
    if (Sql().find_first_not_of(" \t\r\n") == std::string::npos) return Refuse(package_.edtSql, "Please input query.");
    // readSql_ is unset until a read succeeds and again after one fails. An unset optional differs
    // from every text, so a failed query is tried again at each validation.
    if (readSql_ != Sql()) return ReadFields(false);
    return true;
}

// Reads the fields as the focus leaves the SQL box, provided the view is not muted and the text is
// neither blank nor the one last read. After "select 1" was read, leaving the box again with the
// same text runs nothing.
bool TSourceQueryView::eventFilter(QObject* watched, QEvent* event) {
    // Quiet: a message box here would swallow the click that moved the focus (Cancel, say);
    // Next says what is wrong.
    if (watched == package_.edtSql && event->type() == QEvent::FocusOut && !Muted() && readSql_ != Sql() &&
        Sql().find_first_not_of(" \t\r\n") != std::string::npos)
        ReadFields(true);
    // The result is the base filter's whether or not the read failed, so a bad query does not hold
    // the user in the box.
    return TDataConvertView::eventFilter(watched, event);
}

// The reading is done by whoever handles the change: DoChange() reports it, and an exception
// coming back through that call is taken as the failure of the query.
bool TSourceQueryView::ReadFields(bool quiet) {
    // Copied before the call, so readSql_ later names the text the run began with, even if a
    // handler alters the box.
    const std::string sql = Sql();
    try {
        DoChange(package_.btnGetFields ? static_cast<QObject*>(package_.btnGetFields) : package_.edtSql);
    } catch (const EAbort&) {
        // This handler has to stand before the one for std::exception, which could otherwise turn
        // an abort into a message about the query.
        throw;
    } catch (const std::exception& e) {
        // The database's word on the text, not a fault of the program: no error report.
        readSql_.reset();
        if (!quiet) Refuse(package_.edtSql, e.what());
        return false;
    }
    // Reached only when no handler threw; from now on Validate() accepts this text without another
    // run.
    readSql_ = sql;
    return true;
}

std::string TSourceQueryView::Sql() const { return package_.edtSql->toPlainText().toStdString(); }

void TSourceQueryView::SetSql(const std::string& sql) {
    package_.edtSql->setPlainText(QString::fromStdString(sql));
    // Taken back from the box and not from sql, because the box normalises line ends: "a\r\nb"
    // comes back as "a\nb", and comparing with the raw text would show a change nobody made.
    readSql_ = Sql();
}

void TSourceQueryController::InitUI() {
    SetView(std::make_unique<TSourceQueryView>(PackageAs<TSourceQueryUIPackage>()));
}

void TSourceQueryController::UpdateView() {
    // The cast holds because InitUI() gives this controller no other kind of view.
    if (auto* options = OptionsIfSet<TQuerySourceOptions>())
        static_cast<TSourceQueryView*>(View())->SetSql(options->sql);
}

void TSourceQueryController::UpdateOptions() {
    if (auto* options = OptionsIfSet<TQuerySourceOptions>())
        options->sql = static_cast<TSourceQueryView*>(View())->Sql();
}

TQuerySourceController::TQuerySourceController()
    : query_(static_cast<TSourceQueryController*>(AddSubController(std::make_unique<TSourceQueryController>()))) {}

void TQuerySourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TQuerySourceUIPackage>();
    query_->BindUI(&package.query);
    query_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void TQuerySourceController::SetOptions(TDataConvertModel* options) {
    TSourceController::SetOptions(options);
    query_->SetOptions(options);
}

// Show data.

void TShowDataSourceController::SetRoleType(const std::string& type, const std::string&) {
    innerType_ = type;
    inner_ = As<TSourceController>(SessionFactory().NewSourceController(type), "TObject");
    // Only the raw pointer is registered; inner_ remains the owner.
    AddSubController(inner_.get());
}

void TShowDataSourceController::InitUIForSubControllers() {
    auto& package = PackageAs<TShowDataSourceUIPackage>();
    grid_ = package.grdData;
    if (!inner_) return;
    // The set type has to be there before BindUI(), since a table page hands it to its package
    // while its parts are bound.
    inner_->SetSetType(setType_);
    inner_->BindUI(package.Inner());
    // The grid is refilled before the change goes further up; if filling throws, the outer
    // listeners are not called.
    inner_->SetOnChange([this](QObject* sender) {
        FillGrid();
        DoChange(sender);
    });
}

void TShowDataSourceController::SetOptions(TDataConvertModel* options) {
    TSourceController::SetOptions(options);
    // The inner page and this wrapper share one options object: the inner page edits it and
    // FillGrid() takes the sample from it.
    if (inner_) inner_->SetOptions(options);
}

void TShowDataSourceController::SetSetType(const std::string& setType) {
    TSourceController::SetSetType(setType);
    if (inner_) inner_->SetSetType(setType);
}

void TShowDataSourceController::SetItemName(const std::string& name) {
    if (inner_) inner_->SetItemName(name);
}

void TShowDataSourceController::UpdateView() { FillGrid(); }

void TShowDataSourceController::FillGrid() {
    auto* options = OptionsIfSet<TSourceOptions>();
    // Without a grid on the form or before options are set this does nothing, so callers need not
    // test for either.
    if (grid_ && options) FillSampleGrid(grid_, *options);
}

}  // namespace mt::ui
