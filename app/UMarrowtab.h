#pragma once
// This product's application object.
#include "app/UQuorlane.h"

namespace mt {

class TMarrowtab : public TQuorlane {
public:
    // The application object, created on first use.
    static TMarrowtab& Instance();

private:
    TMarrowtab() = default;
};

}  // namespace mt
