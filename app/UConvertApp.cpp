/*
 * Brings up the conversion services after publishing the application object, and takes them down
 * again.
 */
#include "app/UConvertApp.h"

#include "app/UDBConvertApp.h"
#include "base/UErrors.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

void TConvertApp::Construct(std::unique_ptr<TConvertApp> app) {
    if (Current()) throw EAbort();
    app->InitApp();
    TConvertApp& self = *app;
    Publish(std::move(app));
    try {
        // The session factory comes first because CreateObjects looks it up and fills its context.
        self.sessionObjectFactory_ = self.CreateSessionObjectFactory();
        self.CreateObjects();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (AppHooks().showErrorReport) AppHooks().showErrorReport(e.what());
        else TLog::Global().Error(e.what());
        throw EAbort();
    }
}

TConvertApp::~TConvertApp() = default;

void TConvertApp::Shutdown() {
    // Gone before the services its context points to; FreeObjects then finds no factory to clear.
    sessionObjectFactory_.reset();
    FreeObjects();
}

}  // namespace mt
