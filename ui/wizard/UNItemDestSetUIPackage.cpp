#include "ui/wizard/UNItemDestSetUIPackage.h"

#include "ui/wizard/UWizardServices.h"

namespace mt::ui {

void TNItemDestSetUIPackage::SetRoleType(const std::string& type, const std::string&) {
    destType_ = type;
    contain_ = As<TUIPackage>(SessionFactory().NewDestSetContainUIPackage(type), "TObject");
}

}  // namespace mt::ui
