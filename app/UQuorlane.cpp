/*
 * Starts the window mode through a hook and supplies the initialised session object factory that
 * construction needs.
 */
#include "app/UQuorlane.h"

#include "base/UErrors.h"
#include "engine/UConvertSessionObjectFactory.h"

namespace mt {

void TQuorlane::RunGUI() {
    // The hook may be unset, so it is tested before the call.
    if (!AppHooks().runGUI) throw Exception("This build of the program has no window mode.");
    AppHooks().runGUI();
}

}  // namespace mt

namespace mt {

std::unique_ptr<TConvertSessionObjectFactory> TQuorlane::CreateSessionObjectFactory() {
    auto factory = std::make_unique<TQuorlaneSessionObjectFactory>();
    factory->Initialize();
    return factory;
}

}  // namespace mt
