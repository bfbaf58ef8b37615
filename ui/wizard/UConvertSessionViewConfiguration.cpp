/*
 * Assembles the controllers of one wizard and ties them to the session and the pages. Init makes
 * them, links their change events, registers them with the form mapper, gives them their options
 * and finally binds them to the area packages. A change then travels downstream, from source to
 * destination, maps and preview, while loading and saving go through the mapper and the agent. The
 * run and view operations are passed on to the controller concerned.
 */
#include "ui/wizard/UConvertSessionViewConfiguration.h"

#include "engine/UConvertMiscOptions.h"
#include "engine/UConvertRowsSelectOptions.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "ui/wizard/UConvertExecuteUIPackage.h"
#include "ui/wizard/UConvertRowsSelectController.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertUIPackage.h"
#include "ui/wizard/UDestSetController.h"
#include "ui/wizard/UFieldMapController.h"
#include "ui/wizard/USourceController.h"

namespace mt::ui {

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration() = default;
TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

namespace {
// Gives the list ownership and returns a typed pointer to the same controller. That pointer stays
// good when the vector grows, since only the unique_ptrs move, not the objects.
template <typename T>
T* Keep(std::vector<std::unique_ptr<TDataConvertController>>& list, std::unique_ptr<T> controller) {
    T* raw = controller.get();
    list.push_back(std::move(controller));
    return raw;
}
}  // namespace

void TConvertSessionViewConfiguration::Init(TConvertSession& session, TConvertUIPackage& package) {
    session_ = &session;
    TConvertSessionObjectFactory& factory = session.Factory();
    const TConvertTypeOptions& t = session.TypeOptions();

    // 1. The controllers, in their order.
    sourceSet_ = Keep(controllers_, As<TDataConvertController>(factory.NewSourceSetController(t), "TObject"));
    // The order of creation is also the order in which the mapper gets the controllers, and so
    // decides whose refusal is met first in validation.
    destSet_ = Keep(controllers_, As<TDestSetController>(factory.NewDestSetController(t), "TObject"));
    itemMap_ = Keep(controllers_, As<TItemMapController>(factory.NewItemMapController(t), "TObject"));
    fieldMap_ = Keep(controllers_, As<TFieldMapController>(factory.NewFieldMapController(t), "TObject"));
    preview_ = Keep(controllers_, As<TPreviewController>(factory.NewPreviewController(t), "TObject"));
    // Row selection and the miscellaneous settings do not depend on the convert type, so these
    // controllers are made directly and not by the factory.
    rowsSelect_ = Keep(controllers_, std::make_unique<TConvertRowsSelectController>());
    execute_ = Keep(controllers_, As<TConvertSessionExecuteController>(factory.NewExcuteController(t), "TObject"));
    misc_ = Keep(controllers_, std::make_unique<TConvertMiscController>());

    // 2. A change upstream refreshes what depends on it.
    sourceSet_->SetOnChange([this](QObject*) {
        // The preview comes last, after the destination and both maps have taken in the new
        // source.
        destSet_->SourceChanged();
        itemMap_->SourceChanged();
        fieldMap_->SourceChanged();
        preview_->LoadSessionOptions();
    });
    // The preview is not reloaded from here; it follows through the field map's own change event
    // below.
    destSet_->SetOnChange([this](QObject*) {
        itemMap_->DestChanged();
        fieldMap_->DestChanged();
    });
    fieldMap_->SetOnChange([this](QObject*) { preview_->LoadSessionOptions(); });

    // 3. The form mapper reaches them all.
    for (auto& c : controllers_) mapper_.Register(c.get());

    // 4. The options.
    agent_ = std::make_unique<TConvertSessionSaveLoadAgent>(session, mapper_);
    // Options are set before the controls are bound, so a controller already has its data when it
    // meets its page.
    sourceSet_->SetOptions(&session.SourceSet());
    destSet_->SetOptions(&session.DestSet());
    destSet_->SetSourceSetOptions(&session.SourceSet());
    itemMap_->SetOptions(&session.ItemMap());
    itemMap_->SetSourceSetOptions(&session.SourceSet());
    // The field map and the preview get the same source and destination objects, so both work on
    // one set of options.
    TSourceOptions* source = session.SourceSet().CurrentSourceOptions();
    TDestOptions* dest = session.DestSet().CurrentDestOptions();
    fieldMap_->SetSourceOptions(source);
    fieldMap_->SetDestOptions(dest);
    preview_->SetSourceOptions(source);
    preview_->SetDestOptions(dest);
    rowsSelect_->SetOptions(&session.RowsSelect());
    misc_->SetOptions(&session.Misc());
    // The executor does not exist yet, so the controller only remembers the session. Its InitUI
    // needs it: the batch variant reads the source type from it to name the items.
    execute_->SetSession(&session);

    // 5. The pages' controls.
    sourceSet_->BindUI(package.SourceArea());
    destSet_->BindUI(package.DestArea());
    itemMap_->BindUI(package.ItemMapArea());
    fieldMap_->BindUI(package.FieldMapArea());
    preview_->BindUI(package.PreviewArea());
    rowsSelect_->BindUI(package.RowsSelectArea());
    execute_->BindUI(package.ExecuteArea());
    misc_->BindUI(package.MiscArea());
}

bool TConvertSessionViewConfiguration::Execute() { return execute_->Execute(); }
void TConvertSessionViewConfiguration::Stop() { execute_->Stop(); }
void TConvertSessionViewConfiguration::ViewResult() { destSet_->ViewResult(); }
void TConvertSessionViewConfiguration::OpenResultFolder() { destSet_->OpenResultFolder(); }

}  // namespace mt::ui
