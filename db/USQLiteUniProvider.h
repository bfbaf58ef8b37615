#pragma once
// The provider classes that a logon object creates by name so that its database type is known.
#include "base/UClassRegistry.h"

namespace mt {

class TUniProvider : public TObject {
public:
    std::string ClassName() const override { return "TUniProvider"; }
};

class TSQLiteUniProvider : public TUniProvider {
public:
    std::string ClassName() const override { return "TSQLiteUniProvider"; }
};

}  // namespace mt
