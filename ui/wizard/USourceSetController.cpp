/*
 * Handles the choice of items for a source set: a check list of one schema's tables and views, and
 * the set controllers that join this choice or a single source to the wizard. A change of schema
 * refills the check list, stores the checked names in the options and is then passed up. In a set
 * of many items the first item name also goes to the source's config page, if the type has one.
 * SetRoleType() creates the inner controllers, so it has to run before binding and before
 * SetOptions().
 */
#include "ui/wizard/USourceSetController.h"

#include <QPushButton>

#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/USqliteConnection.h"
#include "session/USourceSetOptions.h"
#include "ui/wizard/UGridCells.h"
#include "ui/wizard/UNItemSourceSetUIPackage.h"
#include "ui/wizard/USchemaChoiceUIPackage.h"
#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

// Items.

TSourceItemsView::TSourceItemsView(TSourceItemsUIPackage& package) : package_(package) {
    QTableWidget* grid = package.grdItems;
    if (grid) {
        WatchEvent(grid);
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            // Column 1 holds the name; a change there or in another column is not a choice and is
            // not reported.
            if (item->column() == 0) DoChange(grid);
        });
    }
    connect(package.btnSelectAll, &QPushButton::clicked, this, [this] {
        if (!package_.grdItems) return;
        SetAllRowsChecked(package_.grdItems, true);
        DoChange(package_.btnSelectAll);
    });
    connect(package.btnSelectNone, &QPushButton::clicked, this, [this] {
        if (!package_.grdItems) return;
        SetAllRowsChecked(package_.grdItems, false);
        DoChange(package_.btnSelectNone);
    });
}

bool TSourceItemsView::Validate() {
    // A form without the grid passes, as it offers nothing to select.
    if (package_.grdItems && CheckedNames().empty()) return Refuse(package_.grdItems, "Please select items.");
    return true;
}

void TSourceItemsView::Fill(const std::vector<std::string>& names) {
    if (!package_.grdItems) return;
    // Writing cells makes the grid emit itemChanged. Blocked, a refill stays silent, and a caller
    // that needs the change known has to report it.
    const QSignalBlocker blocker(package_.grdItems);
    FillCheckList(package_.grdItems, names, true);
    package_.grdItems->resizeColumnToContents(0);
}

// Checks the named rows and unchecks all others; a name without a row is dropped silently. With
// rows a, b, c and the names b and x only b is checked, and the next UpdateOptions() stores just
// b.
void TSourceItemsView::CheckOnly(const std::vector<std::string>& names) {
    QTableWidget* grid = package_.grdItems;
    if (!grid) return;
    const QSignalBlocker blocker(grid);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const std::string name = CellText(grid, row, 1);
        SetRowChecked(grid, row, std::find(names.begin(), names.end(), name) != names.end());
    }
}

// The names come in row order, not in the order in which they were checked.
std::vector<std::string> TSourceItemsView::CheckedNames() const {
    std::vector<std::string> names;
    QTableWidget* grid = package_.grdItems;
    if (!grid) return names;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (RowChecked(grid, row)) names.push_back(CellText(grid, row, 1));
    return names;
}

void TSourceItemsController::InitUI() {
    SetView(std::make_unique<TSourceItemsView>(PackageAs<TSourceItemsUIPackage>()));
}

void TSourceItemsController::UpdateView() {
    if (auto* choice = OptionsIfSet<TSchemaChoiceOptions>()) ItemsView()->CheckOnly(choice->items);
}

void TSourceItemsController::UpdateOptions() {
    if (auto* choice = OptionsIfSet<TSchemaChoiceOptions>()) choice->items = ItemsView()->CheckedNames();
}

// Schema choice.

TSchemaChoiceController::TSchemaChoiceController()
    : schema_(static_cast<TSourceSchemaController*>(AddSubController(std::make_unique<TSourceSchemaController>()))),
      items_(static_cast<TSourceItemsController*>(AddSubController(std::make_unique<TSourceItemsController>()))) {}

void TSchemaChoiceController::InitUIForSubControllers() {
    auto& package = PackageAs<TSchemaChoiceUIPackage>();
    schema_->BindUI(&package.schema);
    items_->BindUI(&package.items);
    // The order matters. The list is first refilled for the new schema; as that is silent, the
    // item part is then told to store the new names, or the options would keep items of the
    // previous schema. Listeners hear of the change last.
    schema_->SetOnChange([this](QObject* sender) {
        FillItems();
        items_->UpdateOptions();
        DoChange(sender);
    });
    items_->SetOnChange([this](QObject* sender) { DoChange(sender); });
    // The handlers above run only on a change, so the first list has to be filled here.
    FillItems();
}

void TSchemaChoiceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    schema_->SetOptions(options);
    items_->SetOptions(options);
    FillItems();
}

void TSchemaChoiceController::FillItems() {
    // SetOptions() also calls this, possibly before the page is bound, when there is no list yet.
    if (!items_->ItemsView()) return;
    std::vector<std::string> names;
    TDBObjectFactory* db = SourceDBFactory();
    // While nobody is logged on the names stay empty, and the grid is filled from an empty list.
    if (db && db->GetConnection().Connected()) {
        TDBDictionary& dictionary = db->GetDictionary();
        const std::string schema = schema_->SchemaView() ? schema_->SchemaView()->Schema() : std::string();
        // Schema() is empty when the schema box is hidden; the names are then read from the
        // default schema.
        const std::string effective = schema.empty() ? dictionary.GetDefaultSchema() : schema;
        names = dictionary.GetTableNames(effective);
        if (schema_->SchemaView() && schema_->SchemaView()->ShowViews()) {
            const auto views = dictionary.GetViewNames(effective);
            names.insert(names.end(), views.begin(), views.end());
        }
    }
    items_->ItemsView()->Fill(names);
}

// Source sets.

void TSourceSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    sourceType_ = type;
    setKind_ = setKind;
}

void T1ItemSourceSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TSourceSetController::SetRoleType(type, setKind);
    source_ = As<TSourceController>(SessionFactory().NewSourceController(type), "TObject");
    // source_ remains the owner; the base gets only the raw pointer.
    AddSubController(source_.get());
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    // The source is bound to the set's own package, as no choice part stands between them.
    source_->BindUI(package_);
    source_->SetOnChange([this](QObject* sender) { DoChange(sender); });
}

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TSourceSetController::SetOptions(options);
    // The source edits the options of the set's current source, not those of the set. Options of
    // another class leave the source with what it had.
    if (auto* set = AsOptional<TSourceSetOptions>(options, "TDataConvertModel"))
        source_->SetOptions(set->CurrentSourceOptions());
}

void TNItemSourceSetController::SetRoleType(const std::string& type, const std::string& setKind) {
    TSourceSetController::SetRoleType(type, setKind);
    choice_ = As<TDataConvertController>(SessionFactory().NewSourceSetChoiceController(type), "TObject");
    AddSubController(choice_.get());
    // source_ stays null for types without a config page, so the later steps that use it test it
    // first.
    if (HasSourceConfigPage(type)) {
        source_ = As<TSourceController>(SessionFactory().NewSourceController(type), "TObject");
        // Given before BindConfig(), because a table page reads the set type while it is bound.
        source_->SetSetType(setKind);
        AddSubController(source_.get());
    }
}

void TNItemSourceSetController::InitUIForSubControllers() {
    auto& package = PackageAs<TNItemSourceSetUIPackage>();
    choice_->BindUI(package.Choice());
    choice_->SetOnChange([this](QObject* sender) {
        if (source_) {
            // The config page works on a single item, so it follows the first item name of the
            // choice. This happens before the change is passed up.
            if (auto* choice = AsOptional<TSchemaChoiceOptions>(choice_->Options(), "TDataConvertModel"))
                source_->SetItemName(choice->FirstItemName());
        }
        DoChange(sender);
    });
}

// The config page has a package of its own and is bound apart from the choice. A null package, or
// a type without such a page, is ignored.
void TNItemSourceSetController::BindConfig(TUIPackage* package) {
    if (source_ && package) source_->BindUI(package);
}

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TSourceSetController::SetOptions(options);
    if (auto* set = AsOptional<TNItemSourceSetOptions>(options, "TDataConvertModel")) {
        // Each part gets its own piece of the set's options: the choice part the choice, the
        // config page the current source.
        choice_->SetOptions(&set->Choice());
        if (source_) source_->SetOptions(set->CurrentSourceOptions());
    }
}

}  // namespace mt::ui
