#include "ui/wizard/UWizardServices.h"

#include "app/UDBConvertApp.h"
#include "app/base/UErrors.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt::ui {

TConvertSessionObjectFactory& SessionFactory() {
    TConvertSessionObjectFactory* factory = TDBConvertApp::DBInstance().SessionObjectFactory();
    if (!factory) throw Exception("TApp not create.");
    return *factory;
}

TDBObjectFactory* SourceDBFactory() { return TDBConvertApp::DBInstance().SourceDBFactory(); }

}  // namespace mt::ui
