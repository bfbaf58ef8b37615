#pragma once
// Every controller of a wizard, for loading, saving and validating all pages at once.
#include <vector>

namespace mt::ui {

class TDataConvertController;

class TConvertSessionFormMapper {
public:
    void Register(TDataConvertController* controller) { controllers_.push_back(controller); }
    void LoadFromOptions();
    void SaveToOptions();
    // Stops at the first controller that refuses.
    bool Validate();

private:
    std::vector<TDataConvertController*> controllers_;
};

}  // namespace mt::ui
