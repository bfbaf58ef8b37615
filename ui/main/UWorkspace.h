#pragma once
// The set of windows the user works in; today only the form manager that opens them.
namespace mt::ui {

class TFormManager;

class TWorkspace {
public:
    explicit TWorkspace(TFormManager& formManager) : formManager_(formManager) {}
    TFormManager& FormManager() const { return formManager_; }

private:
    TFormManager& formManager_;
};

}  // namespace mt::ui
