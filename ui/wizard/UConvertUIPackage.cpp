/*
 * Creates the area packages of a convert type and can initialise them all on one form. Build must
 * run first, as the areas do not exist before it. The batch variant also passes the item map's
 * column layout to the run area.
 */
#include "ui/wizard/UConvertUIPackage.h"

#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UItemMapUIPackage.h"

namespace mt::ui {

void TConvertUIPackage::Build(const TConvertTypeOptions& t, TConvertSessionObjectFactory& factory) {
    source_ = As<TUIPackage>(factory.NewSourceAreaUIPackage(t), "TObject");
    dest_ = As<TUIPackage>(factory.NewDestAreaUIPackage(t), "TObject");
    itemMap_ = As<TUIPackage>(factory.NewItemMapUIPackage(t), "TObject");
    fieldMap_ = As<TUIPackage>(factory.NewFieldMapUIPackage(t), "TObject");
    preview_ = As<TUIPackage>(factory.NewPreviewUIPackage(t), "TObject");
    // Row selection and the miscellaneous settings are the same for every type, so the factory is
    // not asked.
    rowsSelect_ = std::make_unique<TConvertRowsSelectUIPackage>();
    execute_ = As<TUIPackage>(factory.NewExecuteUIPackage(t), "TObject");
    misc_ = std::make_unique<TConvertMiscUIPackage>();
}

// Areas that are not there are skipped, so this may be called before Build without effect.
void TConvertUIPackage::Init(QWidget* form) {
    for (TUIPackage* area :
         {source_.get(), dest_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
          static_cast<TUIPackage*>(rowsSelect_.get()), execute_.get(), static_cast<TUIPackage*>(misc_.get())})
        if (area) area->Init(form);
}

void TBatchConvertUIPackage::Build(const TConvertTypeOptions& t, TConvertSessionObjectFactory& factory) {
    // Comes first because the code below reads the execute and item map areas it makes.
    TConvertUIPackage::Build(t, factory);
    // Only an execute area of many items has a batch output to configure.
    if (auto* execute = dynamic_cast<TNItemConvertExecuteUIPackage*>(execute_.get()))
        execute->SetColumnConfig(As<TItemMapUIPackage>(itemMap_.get(), "TUIPackage").ColumnConfig());
}

}  // namespace mt::ui
