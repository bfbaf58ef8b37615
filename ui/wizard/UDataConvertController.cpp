/*
 * Moves values between options and controls and passes change notices up a tree of controllers. An
 * edit enters through ViewChanged, which copies the view into the options before DoChange calls
 * the owner's handler, so the handler reads current values. Loading and saving go down the same
 * tree.
 */
#include "ui/wizard/UDataConvertController.h"

#include "base/ULog.h"
#include "engine/UDataConvertModel.h"
#include "ui/wizard/UUIPackage.h"

namespace mt::ui {

namespace {
// "TFoo" as the class registry names it: "UFoo.TFoo".
std::string QualifiedClassName(const std::string& className) {
    // One leading T is dropped: "TFoo" gives "UFoo.TFoo", while "Foo" gives "UFoo.Foo".
    const std::string bare = className.rfind('T', 0) == 0 ? className.substr(1) : className;
    return "U" + bare + "." + className;
}
}  // namespace

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

// InitUI may create the view, so the change handler can be attached only after it.
void TDataConvertController::BindUI(TUIPackage* package) {
    package_ = package;
    InitUI();
    if (view_) view_->SetOnChange([this](QObject* sender) { ViewChanged(sender); });
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(QObject* sender) {
    UpdateOptions();
    DoChange(sender);
}

// Without a handler nothing happens, not even AfterLoad. With one, AfterLoad runs on the options
// before the owner looks at them.
void TDataConvertController::DoChange(QObject* sender) {
    if (!onChange_) return;
    if (options_) options_->AfterLoad();
    onChange_(sender);
}

// Leaves the view as it was found, also when copy throws. A nested call sees wasMuted true and
// leaves the unmuting to the outermost call.
void TDataConvertController::Muted(const std::function<void()>& copy) {
    if (!view_) return copy();
    const bool wasMuted = view_->Muted();
    view_->MuteEvents();
    try {
        copy();
    } catch (...) {
        if (!wasMuted) view_->UnmuteEvents();
        throw;
    }
    if (!wasMuted) view_->UnmuteEvents();
}

void TDataConvertController::LoadSessionOptions() {
    try {
        Muted([this] { UpdateView(); });
        // This view is unmuted again by now; each sub-controller mutes its own.
        for (auto* sub : subControllers_) sub->LoadSessionOptions();
    } catch (const std::exception& e) {
        TLog::Global().Error("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
        throw Exception("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (auto* sub : subControllers_) sub->SaveSessionOptions();
        UpdateOptions();
    } catch (const std::exception& e) {
        TLog::Global().Error("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
        throw Exception("Can not save session");
    }
}

// Stops at the first refusal, so the sub-controllers are not asked once the own view or
// CheckOptions has failed.
bool TDataConvertController::Validate() {
    if (view_ && !view_->Validate()) return false;
    if (!CheckOptions()) return false;
    for (auto* sub : subControllers_)
        if (!sub->Validate()) return false;
    return true;
}

void TDataConvertController::SaveAndNotify() {
    SaveSessionOptions();
    DoChange(nullptr);
}

// Throws when a subclass adds sub-controllers without overriding this, as they would stay unbound.
void TDataConvertController::InitUIForSubControllers() {
    if (!subControllers_.empty())
        throw Exception("Should inherited InitUIForSubControllers for " + QualifiedClassName(ClassName()));
}

// owned_ keeps the object alive and subControllers_ is the list that is walked. The pointer
// overload fills just the list, so its caller must keep the controller alive.
TDataConvertController* TDataConvertController::AddSubController(std::unique_ptr<TDataConvertController> controller) {
    owned_.push_back(std::move(controller));
    subControllers_.push_back(owned_.back().get());
    return owned_.back().get();
}

}  // namespace mt::ui
