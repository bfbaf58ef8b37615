#pragma once
// The summary page's run settings: all rows or a part, errors to allow, the log file.
#include "ui/wizard/UDataConvertController.h"

namespace mt::ui {

class TConvertRowsSelectUIPackage;

class TConvertRowsSelectView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TConvertRowsSelectView(TConvertRowsSelectUIPackage& package);
    // Rows and skip fields show exactly when a part is chosen.
    void ShowPartFields();
    TConvertRowsSelectUIPackage& Package() const { return package_; }

private:
    TConvertRowsSelectUIPackage& package_;
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TConvertRowsSelectController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
};

class TConvertMiscController : public TDataConvertController {
public:
    std::string ClassName() const override { return "TConvertMiscController"; }
    void InitUI() override;
    void UpdateView() override;
    void UpdateOptions() override;
    // Creates the log file empty; a name that cannot be created is refused and cleared.
    void CheckLogFile();
};

}  // namespace mt::ui
