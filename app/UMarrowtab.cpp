/*
 * Creates the application on first use and returns that same object afterwards.
 */
#include "app/UMarrowtab.h"

#include "base/UErrors.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UDataReader.h"

namespace mt {

TMarrowtab& TMarrowtab::Instance() {
    // Plain new, because make_unique cannot reach the private constructor.
    if (!Current()) Construct(std::unique_ptr<TConvertApp>(new TMarrowtab));
    auto* app = dynamic_cast<TMarrowtab*>(Current());
    if (!app) throw Exception("TApp not create.");
    return *app;
}

}  // namespace mt
