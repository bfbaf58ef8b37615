#pragma once
// The window services the core asks for through its hooks. Each one touches the window framework
// only when an application object of it exists, so the command-line mode never creates one.
#include "base/UAppServices.h"

namespace mt::ui {

TAppHooks WindowAppHooks();

}  // namespace mt::ui
