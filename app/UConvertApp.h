#pragma once
// The application level that owns the conversion services and guards the single instance.
#include <memory>

#include "app/UApp.h"

namespace mt {

class TConvertApp : public TApp {
protected:
    TConvertApp() = default;
    // Builds the application's services and publishes it; a second application aborts silently.
    // Errors while building go to the error report and end start-up with a silent abort.
    static void Construct(std::unique_ptr<TConvertApp> app);

    virtual void CreateSessionObjectFactory() = 0;
    virtual void CreateObjects() = 0;
    virtual void FreeObjects() = 0;
    // Frees the services in reverse dependency order.
    void Shutdown() override;
};

}  // namespace mt
