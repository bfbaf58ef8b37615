#pragma once
// The product family's level: the window-mode run and no destination database.
#include "app/UDBConvertApp.h"

namespace mt {

class TQuorlane : public TDBConvertApp {
public:
    void RunGUI() override;

protected:
    void InitDestDBType() override { destDBKind_.clear(); }
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
};

}  // namespace mt
