/*
 * Assembles the packages that hold the controls of each wizard area. Build must come first: it
 * asks the factory for the areas that depend on the convert type and makes the two fixed ones
 * directly. Init, or the caller area by area, then looks the controls up. The batch variant also
 * links two areas, so that results are shown in the item map's columns.
 */
#include "ui/wizard/UConvertUIPackage.h"

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UItemMapUIPackage.h"

namespace mt::ui {

void TConvertUIPackage::Build(const TConvertTypeOptions& t, TConvertSessionObjectFactory& factory) {
    source_ = AsUIPackage(factory.NewSourceAreaUIPackage(t));
    dest_ = AsUIPackage(factory.NewDestAreaUIPackage(t));
    itemMap_ = AsUIPackage(factory.NewItemMapUIPackage(t));
    fieldMap_ = AsUIPackage(factory.NewFieldMapUIPackage(t));
    preview_ = AsUIPackage(factory.NewPreviewUIPackage(t));
    rowsSelect_ = std::make_unique<TConvertRowsSelectUIPackage>();
    execute_ = AsUIPackage(factory.NewExecuteUIPackage(t));
    misc_ = std::make_unique<TConvertMiscUIPackage>();
}

void TConvertUIPackage::Init(QWidget* form) {
    // Areas the factory left empty are skipped. The casts give all list entries the same pointer
    // type, as the two fixed areas are held by their own classes.
    for (TUIPackage* area :
         {source_.get(), dest_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
          static_cast<TUIPackage*>(rowsSelect_.get()), execute_.get(), static_cast<TUIPackage*>(misc_.get())})
        if (area) area->Init(form);
}

void TBatchConvertUIPackage::Build(const TConvertTypeOptions& t, TConvertSessionObjectFactory& factory) {
    TConvertUIPackage::Build(t, factory);
    // Either cast gives null when the type uses another kind of package, and the column positions
    // are then not copied.
    auto* itemMap = dynamic_cast<TItemMapUIPackage*>(itemMap_.get());
    auto* execute = dynamic_cast<TNItemConvertExecuteUIPackage*>(execute_.get());
    if (itemMap && execute) execute->SetColumnConfig(itemMap->ColumnConfig());
}

}  // namespace mt::ui
