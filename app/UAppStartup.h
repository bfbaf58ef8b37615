#pragma once
// What runs before and after the application object: logs, settings and registrations.

namespace mt {

// The process memory log, config.ini and the start-dialog flag, then this product's registrations.
void InitializeUnits();
// Frees the memory log and the loggers.
void FinalizeUnits();

}  // namespace mt
