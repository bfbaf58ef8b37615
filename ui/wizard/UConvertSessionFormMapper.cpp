/*
 * Passes load, save and validate on to the registered controllers in the order of registration, so
 * a controller is asked to validate only when all before it have accepted.
 */
#include "ui/wizard/UConvertSessionFormMapper.h"

#include "ui/wizard/UDataConvertController.h"

namespace mt::ui {

void TConvertSessionFormMapper::LoadFromOptions() {
    for (auto* c : controllers_) c->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveToOptions() {
    for (auto* c : controllers_) c->SaveSessionOptions();
}

bool TConvertSessionFormMapper::Validate() {
    for (auto* c : controllers_)
        if (!c->Validate()) return false;
    return true;
}

}  // namespace mt::ui
