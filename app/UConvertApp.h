#pragma once
// The application level that owns the conversion services and guards the single instance.
#include <memory>

#include "app/UApp.h"

namespace mt {

class TConvertSessionObjectFactory;

class TConvertApp : public TApp {
public:
    ~TConvertApp() override;
    TConvertSessionObjectFactory* SessionObjectFactory() const { return sessionObjectFactory_.get(); }

protected:
    TConvertApp() = default;
    // Builds the application's services and publishes it; a second application aborts silently.
    // Errors while building go to the error report and end start-up with a silent abort.
    static void Construct(std::unique_ptr<TConvertApp> app);

    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual void CreateObjects() = 0;
    virtual void FreeObjects() = 0;
    // Frees the services in reverse dependency order.
    void Shutdown() override;

    std::unique_ptr<TConvertSessionObjectFactory> sessionObjectFactory_;
};

}  // namespace mt
