#include "ui/wizard/UWizardServices.h"

#include "app/UDBConvertApp.h"
#include "base/UErrors.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt::ui {

TConvertSessionObjectFactory& SessionFactory() {
    TConvertSessionObjectFactory* factory = TDBConvertApp::DBInstance().SessionObjectFactory();
    if (!factory) throw Exception("TApp not create.");
    return *factory;
}

TDBObjectFactory* SourceDBFactory() { return TDBConvertApp::DBInstance().SourceDBFactory(); }

namespace {
TDataViewer& Viewer() {
    // A local static is built on first use, so a viewer can be set at any point of start-up.
    static TDataViewer viewer;
    return viewer;
}
}  // namespace

void SetDataViewer(TDataViewer viewer) { Viewer() = std::move(viewer); }

void ViewSourceData(QWidget* parent, const std::string& statement) {
    // Without a viewer the request is dropped silently.
    if (Viewer()) Viewer()(parent, statement);
}

}  // namespace mt::ui
