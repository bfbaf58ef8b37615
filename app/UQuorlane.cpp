#include "app/UQuorlane.h"

#include "app/UErrors.h"

namespace mt {

void TQuorlane::RunGUI() {
    if (!AppHooks().runGUI) throw Exception("This build of the program has no window mode.");
    AppHooks().runGUI();
}

}  // namespace mt
